#pragma once
// A target's state read and written without a window: what the window would show after loading it, and
// what OK does with a state, for the command line's /save and /apply. The window's OK goes through the
// same pieces in the same order.

#include "app/targets/user_targets.h"
#include "settings/file_into_form.h"
#include "settings/form_state.h"

namespace regtweak {

// What the window shows after loading the target. Opens the target and leaves it open.
FormState LoadTargetState(Target& target);

// OK without a window: the state is written, committed where the target keeps it, told to the running
// session where the target is the running user's, and read back. Leaves the target open for the caller
// to close. Throws what OK throws; writes before the failure stay, as after OK.
FormState WriteStateToTarget(Target& target, const FormState& state);

}  // namespace regtweak
