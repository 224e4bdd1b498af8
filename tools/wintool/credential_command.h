#pragma once
// A generic credential of the Windows Credential Manager, planted as an administrator who saved one
// would, for the program to find.

#include <string>

namespace wintool {

// Saves TARGET's generic credential for user, its password read as UTF-8 from stdin (up to the first
// line end), so that it appears on no command line. 0 done, 1 failed.
int WriteCredential(const std::wstring& target, const std::wstring& user);
// Removes it; a credential that is not there is no failure.
int DeleteCredential(const std::wstring& target);

}  // namespace wintool
