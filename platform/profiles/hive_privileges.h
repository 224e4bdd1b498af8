#pragma once
// SeBackupPrivilege and SeRestorePrivilege enabled in the process's token for as long as any object of
// this kind lives: loading a user's hive, unloading it and opening another person's keys past their
// permissions (REG_OPTION_BACKUP_RESTORE) all need them. The holders share one enabling, counted, so
// that two hives held at once, let go of in either order, never take the privileges from each other;
// the last one puts each back as it was before the first.

#include <windows.h>

namespace regtweak {

class HivePrivileges {
public:
    // Throws ESystemError when the token cannot be opened or does not hold both privileges
    // (ERROR_NOT_ALL_ASSIGNED).
    static HivePrivileges Enable();

    HivePrivileges(HivePrivileges&& other) noexcept : held_(other.held_) { other.held_ = false; }
    HivePrivileges& operator=(HivePrivileges&& other) noexcept;
    HivePrivileges(const HivePrivileges&) = delete;
    HivePrivileges& operator=(const HivePrivileges&) = delete;
    ~HivePrivileges();

private:
    HivePrivileges() = default;
    void Release() noexcept;

    bool held_ = false;
};

}  // namespace regtweak
