#pragma once
// Whose the session the program runs in is. A teacher who types an administrator's password into a
// pupil's session runs the program as the administrator, on the pupil's desktop: OK then writes the
// administrator's settings and must leave the pupil's session alone, and the user dialog offers the
// pupil first.

#include <string>

namespace regtweak {

// The account logged on to this process's session, "DOMAIN\name" (WTSDomainName and WTSUserName), or
// "name" when the session names no domain; empty when it cannot be told. Asks nothing of a domain.
std::string SessionAccountName();

// The SID of that account, through the system's account look-up; empty when it cannot be told.
std::string SessionUserSid();

// Whether the user the program runs as is the session's own. True when the session's user cannot be
// told, as it was before the program asked.
bool RunningUserOwnsSession();

}  // namespace regtweak
