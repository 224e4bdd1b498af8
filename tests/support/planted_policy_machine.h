#pragma once
// A machine whose local policies' files are planted in memory, answering as Windows would for the
// edition, the role and the accounts with a policy of their own that a test gives it.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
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
    // Read on another thread than the test's while the window asks.
    std::atomic<int> reads{0};

    std::uint32_t ProductType() override { return productType; }
    bool IsDomainController() override { return domainController; }
    std::string SystemFolder() override { return system32; }
    bool LocalPoliciesTurnedOff() override { return turnedOff; }
    std::vector<AccountPolicy> AccountPolicies() override { return accounts; }
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) override {
        ++reads;
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace regtweak::testing
