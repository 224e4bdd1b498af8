#pragma once
// The users of this machine as targets: the profiles the system lists, their hives loaded or mounted,
// and the machine's local Group Policies.
// Nothing is looked up before the list is asked for or a target is opened, so a start without options
// costs nothing here.

#include <chrono>
#include <string>

#include "app/start/user_target.h"
#include "app/targets/user_targets.h"
#include "platform/policy/policy_directory.h"
#include "platform/policy/win32/local_policy_machine.h"
#include "platform/profiles/account_lookup.h"

namespace regtweak {

class Win32UserTargets final : public UserTargets {
public:
    // runningUser is the running user's own registry; it and machine outlive the targets.
    Win32UserTargets(RegistryStore& runningUser, LocalPolicyMachine& machine)
        : runningUser_(runningUser), machine_(machine) {}

    std::vector<TargetChoice> Choices() override;
    std::unique_ptr<Target> Open(const TargetChoice& choice) override;
    std::vector<std::string> UnloadAbandoned() override;
    std::vector<TargetChoice> DomainPolicies() override;
    // The target the command line names. Throws EUserTargetError.
    std::unique_ptr<Target> Open(const UserTarget& target);
    // Whether opening a domain policy may show the system's credential prompt: only once it is known
    // that the run shows a window (a run without one never waits for a click).
    void AllowCredentialPrompt() { mayPrompt_ = true; }

private:
    std::unique_ptr<Target> OpenRunningUser();
    // A profile by its SID or name, the default profile by kDefaultProfileId, a group policy by its id.
    // bound: how long a name's look-ups may take (account_lookup.h).
    std::unique_ptr<Target> OpenById(const std::string& id,
                                     std::chrono::milliseconds bound = kNameLookupBound);
    std::unique_ptr<Target> OpenAccountPolicy(const std::string& account);

    RegistryStore& runningUser_;
    LocalPolicyMachine& machine_;
    bool mayPrompt_ = false;
    // The directory the last list of domain policies came from, for the one chosen from it: one bind, and
    // at most one credential prompt, for both.
    std::unique_ptr<PolicyDirectory> listed_;
};

}  // namespace regtweak
