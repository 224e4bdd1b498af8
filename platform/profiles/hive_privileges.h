#pragma once
// SeBackupPrivilege and SeRestorePrivilege enabled in the process's token for as long as the object
// lives: loading a user's hive and unloading it both need them. Each is put back as it was before.

#include <windows.h>

#include <vector>

#include "platform/win32_handles.h"

namespace regtweak {

class HivePrivileges {
public:
    // Throws ESystemError when the token cannot be opened or does not hold both privileges
    // (ERROR_NOT_ALL_ASSIGNED).
    static HivePrivileges Enable();

    HivePrivileges(HivePrivileges&&) noexcept = default;
    HivePrivileges& operator=(HivePrivileges&& other) noexcept;
    HivePrivileges(const HivePrivileges&) = delete;
    HivePrivileges& operator=(const HivePrivileges&) = delete;
    ~HivePrivileges();

private:
    HivePrivileges() = default;
    void Restore() noexcept;

    UniqueKernelHandle token_;
    // The TOKEN_PRIVILEGES the adjustment replaced, held as DWORD_PTR so that it is aligned.
    std::vector<DWORD_PTR> previous_;
};

}  // namespace regtweak
