#pragma once
// A machine whose local policies' files are planted in memory, answering as Windows would for the
// edition, the role and the accounts with a policy of their own that a test gives it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/policy/policy_machine.h"

namespace regtweak::testing {

class PlantedPolicyMachine : public LocalPolicyMachine {
public:
    std::string system32 = "C:\\Windows\\System32";
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::uint32_t productType = 0x30;  // PRODUCT_PROFESSIONAL
    bool domainController = false;
    bool turnedOff = false;  // a domain policy set DisableLGPOProcessing
    std::vector<AccountPolicy> accounts;
    // The client's GPO-List entries by SID (kComputerHalf for the computer's), as Windows records them.
    std::map<std::string, std::vector<AppliedPolicyEntry>> applied;
    std::string appliedFailure;  // when set, the list cannot be read, for this reason
    // Files that cannot be read, with the reason, as a share refusing access answers.
    std::map<std::string, std::string> failing;
    // Read on another thread than the test's while the window asks.
    std::atomic<int> reads{0};

    std::uint32_t ProductType() override { return productType; }
    bool IsDomainController() override { return domainController; }
    std::string SystemFolder() override { return system32; }
    bool LocalPoliciesTurnedOff() override { return turnedOff; }
    std::vector<AccountPolicy> AccountPolicies() override { return accounts; }
    std::vector<AppliedPolicyEntry> AppliedPolicies(const std::string& sid) override {
        if (!appliedFailure.empty()) throw std::runtime_error(appliedFailure);
        const auto found = applied.find(sid);
        return found == applied.end() ? std::vector<AppliedPolicyEntry>{} : found->second;
    }
    // Reads of a file whose path starts with prefix wait until Release, as one from a share that does not
    // answer would wait.
    void HoldReadsUnder(std::string prefix) {
        const std::lock_guard<std::mutex> lock(holdMutex_);
        heldPrefix_ = std::move(prefix);
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> lock(holdMutex_);
            heldPrefix_.clear();
        }
        released_.notify_all();
    }
    int Held() {
        const std::lock_guard<std::mutex> lock(holdMutex_);
        return held_;
    }
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) override {
        ++reads;
        {
            std::unique_lock<std::mutex> lock(holdMutex_);
            if (!heldPrefix_.empty() && path.starts_with(heldPrefix_)) {
                ++held_;
                released_.wait(lock, [&] { return heldPrefix_.empty() || !path.starts_with(heldPrefix_); });
            }
        }
        if (const auto refused = failing.find(path); refused != failing.end())
            throw std::runtime_error(refused->second);
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }

private:
    std::mutex holdMutex_;
    std::condition_variable released_;
    std::string heldPrefix_;
    int held_ = 0;
};

}  // namespace regtweak::testing
