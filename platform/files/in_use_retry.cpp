#include "platform/files/in_use_retry.h"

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
    while (true) {
        const std::uint32_t error = attempt();
        if (error == 0 || !retryable(error) || std::chrono::steady_clock::now() >= deadline) return error;
        std::this_thread::sleep_for(retry.pause);
    }
}

}  // namespace regtweak
