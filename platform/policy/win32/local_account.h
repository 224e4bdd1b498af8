#pragma once
// The account a policy of its own is for. Windows applies a user-specific local policy to local
// accounts only, so a domain or Microsoft Entra account, a group, a built-in alias or the system's own
// accounts are refused with a message that says which.

#include <string>
#include <string_view>

#include "platform/profiles/account_lookup.h"

namespace regtweak {

struct LocalAccount {
    std::string sid;   // "S-1-5-21-..."
    std::string name;  // as the caption shows it: the name without the computer's
};

// account: a name, COMPUTER\name or a SID string, looked up through `lookup` without a bound (on the
// command line there is no window to keep responsive); computer: this computer's name, which a local
// account's domain is. Throws EUserTargetError with a Russian message naming the account as given.
LocalAccount ResolveLocalAccount(std::string_view account, const AccountLookup& lookup,
                                 std::string_view computer);

// The same through the system's look-up, on this computer.
LocalAccount ResolveLocalAccount(std::string_view account);

}  // namespace regtweak
