#pragma once
// Stands in for the local policy's third state until the settings engine has it: loading marks nothing
// "Не задано" and OK states nothing. Goes when settings/policy_marks.h comes.

#include <span>

#include "platform/policy/policy_store.h"
#include "settings/form_port.h"

namespace regtweak {

inline void MarkUnstatedSettings(FormPort&, const PolicyStore&) {}
inline void StatePolicySettings(PolicyStore&, const FormPort&, std::span<const bool>) {}

}  // namespace regtweak
