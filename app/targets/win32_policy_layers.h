#pragma once
// The machine the policy layers are read from (policy_layers.h), as Windows answers: the local
// policies' folders below the real System32, the edition, and an account's local group membership
// through netapi32, which is loaded when a layer first needs it so that no start pays for it.

#include "platform/policy/win32/local_policy_machine.h"
#include "settings/policy_layers.h"

namespace regtweak {

class Win32LayerMachine final : public LayerMachine {
public:
    // machine outlives this object.
    explicit Win32LayerMachine(LocalPolicyMachine& machine) : machine_(machine) {}

    std::string SystemFolder() override { return machine_.SystemFolder(); }
    bool AppliesLocalPolicies() override;
    bool HasMultipleLocalPolicies() override { return !machine_.IsDomainController(); }
    std::vector<std::string> LocalGroupsOf(const std::string& sid, const std::string& name) override;
    std::vector<AccountPolicy> AccountPolicies() override;
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) override;

private:
    LocalPolicyMachine& machine_;
};

}  // namespace regtweak
