#pragma once
// Whose the session the program runs in is. A teacher who types an administrator's password into a
// pupil's session runs the program as the administrator, on the pupil's desktop: OK then writes the
// administrator's settings and must leave the pupil's session alone, and the user dialog offers the
// pupil first.
//
// Nothing here asks a domain: in a classroom whose domain controller cannot be reached, an account
// look-up waits for seconds on the window's thread. Both names come from this computer.

#include <optional>
#include <string>
#include <string_view>

namespace regtweak {

// The account logged on to this process's session, "DOMAIN\name" (WTSDomainName and WTSUserName), or
// "name" when the session names no domain; empty when it cannot be told. Asks nothing of a domain.
std::string SessionAccountName();

// The account the program runs as, "DOMAIN\name" (GetUserNameExW, NameSamCompatible, which the token's
// logon session answers); empty when it cannot be told.
std::string RunningAccountName();

// Whether the two "DOMAIN\name" are one account, the names compared as Windows compares account names
// (ordinal, ignoring case); nothing when either is unknown or has no domain.
std::optional<bool> SameAccount(std::string_view session, std::string_view running);

// Whether the user the program runs as is the session's own. False when that cannot be told: a session
// that may be a pupil's gets none of the session's steps.
bool RunningUserOwnsSession();

}  // namespace regtweak
