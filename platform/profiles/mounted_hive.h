#pragma once
// One user hive file mounted under HKEY_USERS for as long as the object lives. Windows writes what
// changed below the mount back into the file when it is unloaded (Wine discards it).

#include <windows.h>

#include <string>

#include "platform/win32_handles.h"

namespace regtweak {

class MountedHive {
public:
    // Unloads a mount of that name left behind by an earlier run that was killed, then loads the file
    // (RegLoadKeyW) and opens its root. SeBackupPrivilege and SeRestorePrivilege are enabled for the
    // call only. Throws ESystemError with the system's reason.
    static MountedHive Load(const std::wstring& mountName, const std::wstring& hiveFile);

    MountedHive(MountedHive&& other) noexcept;
    MountedHive& operator=(MountedHive&& other) noexcept;
    MountedHive(const MountedHive&) = delete;
    MountedHive& operator=(const MountedHive&) = delete;
    // Unloads as Unload does; a failure here is lost, so owners that can report call Unload first.
    ~MountedHive();

    // The root of the mounted hive; null once unloaded.
    HKEY Root() const noexcept { return root_.get(); }
    // Closes the root, then RegUnLoadKeyW. Returns ERROR_SUCCESS, or the failure, after which the hive
    // stays mounted, its root is open again, and Unload may be called again (once the other handles
    // into it are closed). Never throws.
    LSTATUS Unload() noexcept;

private:
    MountedHive(std::wstring mountName, UniqueKey root)
        : mountName_(std::move(mountName)), root_(std::move(root)) {}

    std::wstring mountName_;  // empty: nothing mounted
    UniqueKey root_;
};

// Whether HKEY_USERS has a key of that name: a logged-on user, a hive a service holds, or a mount.
bool UsersKeyExists(const std::wstring& name);

}  // namespace regtweak
