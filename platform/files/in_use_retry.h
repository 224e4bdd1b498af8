#pragma once
// A file another program has open for a moment: the Group Policy client reads Registry.pol at every
// refresh, sharing reading only, and virus scanners open every file that changes. Windows then refuses
// to replace, delete or (without sharing) open it. Such a refusal is tried again for a bounded time
// before it counts as a failure; a program that keeps the file open still gets its error.

#include <chrono>
#include <cstdint>
#include <functional>

namespace regtweak {

// ERROR_SHARING_VIOLATION and ERROR_LOCK_VIOLATION.
bool IsSharingError(std::uint32_t error);

struct InUseRetry {
    std::chrono::milliseconds bound{2000};
    std::chrono::milliseconds pause{50};
    // Above pause, each pause is twice the one before, up to this: a holder that lets go at once is met
    // soon, one that takes its time is not asked a hundred times.
    std::chrono::milliseconds longestPause{0};
};

// Calls attempt (which answers a Win32 error code, 0 for success) until it answers anything but an
// error that retryable accepts, or until the bound has passed since the first call; answers the last
// code. With the bound passed the last attempt still runs, so a file let go just then is not refused.
std::uint32_t RetryWhileInUse(const std::function<std::uint32_t()>& attempt,
                              const std::function<bool(std::uint32_t)>& retryable = IsSharingError,
                              InUseRetry retry = {});

}  // namespace regtweak
