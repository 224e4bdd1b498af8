#include "platform/files/in_use_retry.h"

#include <algorithm>
#include <thread>

namespace regtweak {

bool IsSharingError(std::uint32_t error) {
    constexpr std::uint32_t kSharingViolation = 32;  // ERROR_SHARING_VIOLATION
    constexpr std::uint32_t kLockViolation = 33;     // ERROR_LOCK_VIOLATION
    return error == kSharingViolation || error == kLockViolation;
}

std::uint32_t RetryWhileInUse(const std::function<std::uint32_t()>& attempt,
                              const std::function<bool(std::uint32_t)>& retryable, InUseRetry retry) {
    const auto deadline = std::chrono::steady_clock::now() + retry.bound;
    std::chrono::milliseconds pause = retry.pause;
    while (true) {
        const std::uint32_t error = attempt();
        const auto now = std::chrono::steady_clock::now();
        if (error == 0 || !retryable(error) || now >= deadline) return error;
        // The last pause ends at the bound, so the last attempt comes when the bound has passed.
        // In whole milliseconds: mingw's sleep_for of a shorter unit may not sleep at all.
        std::this_thread::sleep_for(
            std::min(pause, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
        pause = std::max(pause, std::min(pause * 2, retry.longestPause));
    }
}

}  // namespace regtweak
