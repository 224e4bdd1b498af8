#pragma once
// The machine this program runs on, as Windows answers for its local Group Policies (policy_machine.h).

#include "platform/policy/policy_machine.h"

namespace regtweak {

LocalPolicyMachine& ThisMachine();

}  // namespace regtweak
