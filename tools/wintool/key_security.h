#pragma once
// A key that refuses writes, for tests of a registry that will not take a value: its DACL gets an
// entry that denies everyone the right to set values and create subkeys, and loses it again.

#include <string>

namespace wintool {

// Each returns the exit status: 0 done, 1 failed, 2 bad key.
int DenyWrite(const std::wstring& key);
// Removes every entry that denies everyone something; the key's other entries stay as they were.
int AllowWrite(const std::wstring& key);

}  // namespace wintool
