#include "platform/profiles/hive_calls.h"

#include "platform/errors.h"
#include "platform/profiles/hive_privileges.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

bool HeldByAnother(std::uint32_t error) {
    return error == ERROR_ACCESS_DENIED || IsSharingError(error);
}

}  // namespace

const HiveCalls& SystemHiveCalls() {
    static const HiveCalls calls{
        [](HKEY base, const wchar_t* path, DWORD options, REGSAM access, HKEY* key) {
            return RegOpenKeyExW(base, path, options, access, key);
        },
        [](const wchar_t* mountName, const wchar_t* file) {
            return RegLoadKeyW(HKEY_USERS, mountName, file);
        },
        [](const wchar_t* mountName) { return RegUnLoadKeyW(HKEY_USERS, mountName); },
    };
    return calls;
}

LSTATUS UnloadHive(const HiveCalls& calls, const std::wstring& mountName) noexcept {
    try {
        // Held across the tries; a holder of its own (a mount) keeps them enabled anyway.
        const HivePrivileges privileges = HivePrivileges::Enable();
        return static_cast<LSTATUS>(
            RetryWhileInUse([&] { return static_cast<std::uint32_t>(calls.unloadHive(mountName.c_str())); },
                            HeldByAnother, calls.unloadRetry));
    } catch (const ESystemError& e) {
        return static_cast<LSTATUS>(e.Code());
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

bool UsersKeyExists(const std::wstring& name, const HiveCalls& calls) {
    UniqueKey key;
    const LSTATUS status = calls.openKey(HKEY_USERS, name.c_str(), 0, KEY_READ, key.put());
    return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

}  // namespace regtweak
