#pragma once
// User hives for the tests of another user: a key saved as a hive file, a file mounted under
// HKEY_USERS and unloaded again, and the names below a key (what HKEY_USERS has mounted).

#include <string>

namespace wintool {

// Each returns the exit status: 0 done, 1 failed, 2 bad key.
// RegSaveKeyW of the key into file, which is replaced when it exists.
int SaveHive(const std::wstring& key, const std::wstring& file);
int LoadHive(const std::wstring& name, const std::wstring& file);
int UnloadHive(const std::wstring& name);
// One subkey name a line, in the registry's order.
int ListSubkeys(const std::wstring& key);

}  // namespace wintool
