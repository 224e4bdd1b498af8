#pragma once
// The system's own account look-up: LookupAccountSidW and LookupAccountNameW on this computer.

#include <memory>

#include "platform/profiles/account_lookup.h"

namespace regtweak {

// Holds no state: each call asks the system afresh (which keeps a cache of its own).
std::shared_ptr<const AccountLookup> SystemAccountLookup();

}  // namespace regtweak
