#pragma once
// Whose settings the window shows, as far as the machine's local Group Policies care: which of them
// apply to the same people (policy_layers.h). Each target says it of itself.

#include <string>

#include "platform/policy/local_policy_files.h"

namespace regtweak {

struct LayerSubject {
    enum class Kind {
        None,            // no local policy applies (a target of a test)
        Person,          // a person's own registry: the running user or another profile
        DefaultProfile,  // the template new accounts are made from
        Policy,          // one of the local policies
    };
    Kind kind = Kind::None;
    LocalPolicyKind policy = LocalPolicyKind::AllUsers;  // Kind::Policy only
    // Person and the policy of an account: the account's SID.
    std::string sid;
    // Person and the policy of an account: the account's name, "DOMAIN\name" or "name", as the local
    // group membership of the account is asked for and as its own policy is named.
    std::string name;
};

}  // namespace regtweak
