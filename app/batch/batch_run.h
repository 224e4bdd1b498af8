#pragma once
// The program without a window: /apply:<file> and /save:<path> for the tools that run commands on many
// machines. The exit status says how it went: 0 everything written and read back, 1 writing failed
// (what was already written is said), 2 the command line, the target or the file refused.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/start/user_target.h"
#include "app/targets/user_targets.h"

namespace regtweak {

inline constexpr int kBatchDone = 0;
inline constexpr int kBatchWriteFailed = 1;
inline constexpr int kBatchRefused = 2;

// What the run needs of the system; the program passes the real ones, a test its own.
struct BatchSystem {
    std::function<bool()> isUserAdmin;
    std::function<bool()> runsAsLocalSystem;
    // Throws EUserTargetError with a message naming the user.
    std::function<std::unique_ptr<Target>(const UserTarget&)> openTarget;
    std::function<std::vector<std::string>()> unloadAbandoned;
    // Every message, besides the console and the log; a test reads them here.
    std::function<void(const std::string&)> said;
};

// Nothing when the command line asks for the window (no /apply, no /save); otherwise the exit status.
std::optional<int> RunWithoutWindow(std::span<const std::string> args, const BatchSystem& system);

}  // namespace regtweak
