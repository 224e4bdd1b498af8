#pragma once
// The registry calls that reach another person's hive below HKEY_USERS: opening its keys, mounting a
// hive file and unloading it. One seam, so that tests answer as Windows does where Wine does not:
// Windows refuses RegUnLoadKeyW while any handle into the hive is open in any process (a virus scanner,
// an indexer, a registry editor), where Wine looks only at the mount's root key; and it refuses an open
// that the hive's own permissions deny, which that person may set, unless the caller holds the backup and
// restore privileges and asks with REG_OPTION_BACKUP_RESTORE.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/files/in_use_retry.h"

namespace regtweak {

struct HiveCalls {
    // RegOpenKeyExW(base, path, options, access, key)
    std::function<LSTATUS(HKEY base, const wchar_t* path, DWORD options, REGSAM access, HKEY* key)> openKey;
    // RegLoadKeyW(HKEY_USERS, mountName, file)
    std::function<LSTATUS(const wchar_t* mountName, const wchar_t* file)> loadHive;
    // RegUnLoadKeyW(HKEY_USERS, mountName)
    std::function<LSTATUS(const wchar_t* mountName)> unloadHive;
    // How long an unload that something else holds up is tried again before its failure counts: a scan
    // of the profile folder lets go within a second or two.
    InUseRetry unloadRetry{std::chrono::milliseconds(3000), std::chrono::milliseconds(20),
                           std::chrono::milliseconds(400)};
};

// The system's own calls.
const HiveCalls& SystemHiveCalls();

// RegUnLoadKeyW of HKEY_USERS\<mountName> with the privileges it needs, tried again while something
// holds the hive (ERROR_ACCESS_DENIED, or a sharing or lock violation) within calls.unloadRetry.
// ERROR_SUCCESS, or the last failure. Never throws.
LSTATUS UnloadHive(const HiveCalls& calls, const std::wstring& mountName) noexcept;

// Whether HKEY_USERS has a key of that name: a logged-on user, a hive a service holds, or a mount. One
// whose permissions refuse the program is there all the same.
bool UsersKeyExists(const std::wstring& name, const HiveCalls& calls = SystemHiveCalls());

}  // namespace regtweak
