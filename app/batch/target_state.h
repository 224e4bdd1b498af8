#pragma once
// A target's state read and written without a window, for the command line's /save, /apply and /restore:
// the one read and the one write the window's loading and OK go through, and what the running session is
// told after OK.

#include <string>

#include "app/targets/user_targets.h"
#include "settings/form_state.h"
#include "settings/stated_settings.h"

namespace regtweak {

// What the window shows after loading the target. Opens the target and leaves it open.
FormState LoadTargetState(Target& target);

// OK without a window: the stated settings of state are written, committed where the target keeps it,
// told to the running session where the target is the running user's, and the target read back from a
// window as it starts. Leaves the target open for the caller to close. Throws what OK throws; writes
// before the failure stay, as after OK.
struct TargetWritten {
    FormState state;         // the target read back
    std::string overridden;  // as WrittenSettings::overridden
};
TargetWritten WriteStateToTarget(Target& target, const FormState& state, const StatedSettings& stated);

}  // namespace regtweak
