// A file in use is waited for within a bound: what is tried again, how often, and what ends the wait.
#include "platform/files/in_use_retry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace regtweak::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kSharingViolation = 32, kLockViolation = 33, kAccessDenied = 5;
constexpr InUseRetry kShort{100ms, 5ms};

TEST(InUseRetry, ASharingViolationThatEndsWithinTheBoundSucceeds) {
    const std::uint32_t answers[] = {kSharingViolation, kLockViolation, 0};
    int calls = 0;
    EXPECT_EQ(RetryWhileInUse([&] { return answers[calls++]; }, IsSharingError, kShort), 0u);
    EXPECT_EQ(calls, 3);
}

TEST(InUseRetry, OneThatOutlastsTheBoundGivesItsErrorAfterALastTryPastTheBound) {
    int calls = 0;
    auto last = std::chrono::steady_clock::now();
    const auto start = last;
    const std::uint32_t result = RetryWhileInUse(
        [&]() -> std::uint32_t {
            ++calls;
            last = std::chrono::steady_clock::now();
            return kSharingViolation;
        },
        IsSharingError, kShort);
    EXPECT_EQ(result, kSharingViolation);
    EXPECT_GT(calls, 1);
    EXPECT_GE(last - start, kShort.bound);
}

TEST(InUseRetry, AnyOtherErrorIsFinalAtOnce) {
    for (const std::uint32_t error : {kAccessDenied, 2u, 87u}) {
        int calls = 0;
        EXPECT_EQ(RetryWhileInUse(
                      [&] {
                          ++calls;
                          return error;
                      },
                      IsSharingError, kShort),
                  error);
        EXPECT_EQ(calls, 1) << error;
    }
    // A caller that knows access denied means "in use" for its call says so.
    int calls = 0;
    EXPECT_EQ(RetryWhileInUse([&]() -> std::uint32_t { return ++calls < 2 ? kAccessDenied : 0; },
                              [](std::uint32_t e) { return e == kAccessDenied; }, kShort),
              0u);
    EXPECT_EQ(calls, 2);
}

TEST(InUseRetry, PausesGrowUpToTheLongestAndTheLastTryComesPastTheBound) {
    // 5, 10, 20, 40, then 80 ms: about eight tries in 300 ms, where pauses of 5 ms would make sixty.
    constexpr InUseRetry kGrowing{300ms, 5ms, 80ms};
    std::vector<std::chrono::steady_clock::time_point> tries;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RetryWhileInUse(
                  [&]() -> std::uint32_t {
                      tries.push_back(std::chrono::steady_clock::now());
                      return kSharingViolation;
                  },
                  IsSharingError, kGrowing),
              kSharingViolation);
    ASSERT_GE(tries.size(), 2u);
    EXPECT_LE(tries.size(), 12u) << "the pauses did not grow";
    std::chrono::steady_clock::duration longest{};
    for (std::size_t i = 1; i < tries.size(); ++i) longest = std::max(longest, tries[i] - tries[i - 1]);
    EXPECT_GE(longest, 70ms) << "no pause reached the longest";
    EXPECT_GE(tries.back() - start, kGrowing.bound);
}

}  // namespace
}  // namespace regtweak::testing
