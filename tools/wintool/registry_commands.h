#pragma once
// The registry as the tests see it, in UTF-8, with exact bytes when asked: `wine reg query` loses
// non-ASCII text and cannot write data without a terminator or of odd types.

#include <windows.h>

#include <string>
#include <vector>

namespace wintool {

// A key argument: "HKCU\\..." or "HKEY_CURRENT_USER\\..." (also HKLM, HKCR, HKU); flat means its own
// values only, not its subkeys.
struct KeyArg {
    std::wstring key;
    bool flat = false;
};

// A key argument's root and the path below it; false for an unknown root.
bool ParseKeyArg(const std::wstring& key, HKEY& root, std::wstring& sub);

// Each returns the exit status.
int ExportKeys(const std::vector<KeyArg>& keys, bool raw);
int SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& type,
             const std::wstring& data);
// Makes the keys hold exactly what a raw export of the same keys printed (read from stdin): values and
// subkeys added since are deleted, changed ones put back; a key the export does not show did not exist
// and is deleted.
int RestoreKeys(const std::vector<KeyArg>& keys);

}  // namespace wintool
