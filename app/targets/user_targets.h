#pragma once
// Whose per-user settings the window shows and OK writes: the running user, another profile of this
// machine, the default profile new accounts are made from, or one of the machine's local Group Policies. Each
// is a Target; the program lists and opens the real ones (win32_user_targets.h), window tests give their own
// over memory stores.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/registry_store.h"
#include "settings/target.h"

namespace regtweak {

struct TargetChoice {
    std::string text;  // as the list shows it
    std::string id;    // kRunningUserId, a SID, or kDefaultProfileId
};
inline constexpr char kRunningUserId[] = "";
inline constexpr char kDefaultProfileId[] = "*default";
// The last entry of the user dialog: it lists the domain's Group Policy objects to choose from.
inline constexpr char kDomainPoliciesId[] = "*gpo-list";
inline constexpr char kDomainPoliciesText[] = "Групповая политика домена...";
// A domain's Group Policy object: "*gpo:" and its {GUID}.
inline constexpr char kDomainPolicyIdPrefix[] = "*gpo:";

// The running user's own registry: always reachable, nothing to let go of. ownsSession says whether the
// session the program runs in is the running user's own, asked when OK needs it; left empty, it is.
std::unique_ptr<Target> MakeRunningUserTarget(RegistryStore& store, const std::string& logonName,
                                              std::function<bool()> ownsSession = {});

class UserTargets {
public:
    virtual ~UserTargets() = default;
    UserTargets() = default;
    UserTargets(const UserTargets&) = delete;
    UserTargets& operator=(const UserTargets&) = delete;
    UserTargets(UserTargets&&) = delete;
    UserTargets& operator=(UserTargets&&) = delete;

    // The running user first, the other profiles sorted by name, the default profile last.
    virtual std::vector<TargetChoice> Choices() = 0;
    // Throws EUserTargetError with a message naming the user.
    virtual std::unique_ptr<Target> Open(const TargetChoice& choice) = 0;
    // The Group Policy objects of the computer's domain, by display name as the dialog sorts them, each
    // with its kDomainPolicyIdPrefix id for Open. Throws EUserTargetError naming the domain when it cannot
    // be reached or read.
    virtual std::vector<TargetChoice> DomainPolicies() { return {}; }
    // Lets go of what copies of the program that were killed, or ended with the session, left mounted.
    // A message for each one that stays.
    virtual std::vector<std::string> UnloadAbandoned() { return {}; }
};

}  // namespace regtweak
