#pragma once
// What the program needs to know of the machine's local Group Policies, asked through one interface by
// the policy targets and by the layers of the description pane (settings/policy_layers.h): where they
// live, whether the machine applies them, which accounts have one of their own, and their files' bytes.
// ThisMachine() (local_policy_machine.h) answers for Windows; tests answer for a Home edition, a domain
// controller or planted files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/policy/applied_policies.h"
#include "platform/policy/group_policy_editions.h"

namespace regtweak {

class LocalPolicyMachine {
public:
    virtual ~LocalPolicyMachine() = default;
    LocalPolicyMachine() = default;
    LocalPolicyMachine(const LocalPolicyMachine&) = delete;
    LocalPolicyMachine& operator=(const LocalPolicyMachine&) = delete;
    LocalPolicyMachine(LocalPolicyMachine&&) = delete;
    LocalPolicyMachine& operator=(LocalPolicyMachine&&) = delete;

    // GetProductInfo's product type.
    virtual std::uint32_t ProductType() = 0;
    // Domain controllers have no multiple local policies.
    virtual bool IsDomainController() = 0;
    // The real System32 folder, UTF-8, without a trailing backslash: never one a 32-bit process is
    // redirected to.
    virtual std::string SystemFolder() = 0;
    // Whether the Group Policy client skips every local policy here: a domain policy's "Turn off Local
    // Group Policy Objects processing", the value DisableLGPOProcessing = 1 in the key
    // HKLM\SOFTWARE\Policies\Microsoft\Windows\System. The client heeds it on a domain member only.
    virtual bool LocalPoliciesTurnedOff() = 0;
    // The accounts with a policy of their own: the folders below GroupPolicyUsers other than the two
    // groups', each with the account's name (the SID when it has none). Throws std::runtime_error with
    // the reason.
    struct AccountPolicy {
        std::string sid;
        std::string name;
    };
    virtual std::vector<AccountPolicy> AccountPolicies() = 0;
    // The bytes of a file, nothing when there is none. Throws std::runtime_error with the reason.
    virtual std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) = 0;

    // The Group Policy objects the client applied last, in the order it applied them, as recorded under
    // ...\Group Policy\State\<sid>\GPO-List: an account's user half by its SID, the computer's half for
    // kComputerHalf. The local policies among them too. Nothing when none is recorded (a computer outside a
    // domain). Throws std::runtime_error with the reason.
    static constexpr char kComputerHalf[] = "Machine";
    virtual std::vector<AppliedPolicyEntry> AppliedPolicies(const std::string& sid) = 0;

    // Whether the edition applies local policies at all (Home and the other Core editions do not).
    bool AppliesLocalPolicies() { return EditionAppliesLocalPolicies(ProductType()); }
    // Whether it has the multiple local policies (a domain controller has only the computer's).
    bool HasMultipleLocalPolicies() { return !IsDomainController(); }
};

}  // namespace regtweak
