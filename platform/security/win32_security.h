#pragma once
// Who runs the program: the administrator check and the logged-on user's name.

#include <string>

namespace regtweak {

// Whether the calling thread's token, or the process's when the thread is not impersonating, lists
// the local Administrators group as a member (ListsGroup: enabled or not, but not for deny only). False on
// every failure.
bool IsUserAdmin();

// Whether the process runs as SYSTEM (S-1-5-18), as management agents run their commands. False on every
// failure.
bool RunsAsLocalSystem();

// The logged-on user's name, or "Unknown" when it cannot be had.
std::string GetLogonUserName();

}  // namespace regtweak
