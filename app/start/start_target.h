#pragma once
// The target the command line asks for, opened before the window exists: a start that cannot work on
// it shows why and ends with kStartRefusedStatus, without a window and without writing anything.

#include <memory>

#include "app/dialogs/dialogs.h"
#include "app/targets/user_targets.h"

namespace regtweak {

class Win32UserTargets;

inline constexpr int kStartRefusedStatus = 2;

struct StartTarget {
    bool refused = false;
    // Nothing: the running user, as without options. Otherwise open, for the window's first loading.
    std::unique_ptr<Target> target;
};

// Reads the process's command line. Without arguments it does nothing else at all; with them, it first
// lets go of what killed copies of the program left mounted.
StartTarget OpenStartTarget(Dialogs& dialogs, Win32UserTargets& targets);

}  // namespace regtweak
