#pragma once
// The one start, for the window and for the runs without one: the administrator check, the sweep of
// what killed copies left mounted, and the opening of the target the command line names.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/start/user_target.h"
#include "app/targets/user_targets.h"

namespace regtweak {

inline constexpr int kStartRefusedStatus = 2;

// What the start needs of the system; the program passes the real ones, a test its own.
struct StartSystem {
    std::function<bool()> isUserAdmin;
    std::function<std::vector<std::string>()> unloadAbandoned;
    // Throws EUserTargetError with a message naming the user.
    std::function<std::unique_ptr<Target>(const UserTarget&)> openTarget;
};

enum class StartFor { Window, RunWithoutWindow };

struct StartedTarget {
    enum class Outcome {
        Opened,            // target holds the target, open
        LeftToWindow,      // the running user: the window loads it and sweeps after its first paint
        NotAdministrator,  // the window says so in its own words; a run refuses
        Refused,           // the target cannot be worked on: refusal says why
    };
    Outcome outcome = Outcome::LeftToWindow;
    std::unique_ptr<Target> target;
    std::string refusal;
};

// say gets each mount that could not be let go of. The window's start on the running user does nothing
// here at all, so that nothing comes before its first paint.
StartedTarget StartOn(const UserTarget& wanted, const StartSystem& system, StartFor start,
                      const std::function<void(const std::string&)>& say);

}  // namespace regtweak
