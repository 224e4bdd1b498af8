#pragma once
// One user hive file mounted under HKEY_USERS for as long as the object lives. Windows writes what
// changed below the mount back into the file when it is unloaded (Wine discards it).

#include <windows.h>

#include <optional>
#include <string>

#include "platform/profiles/crash_unload.h"
#include "platform/profiles/hive_calls.h"
#include "platform/profiles/hive_privileges.h"
#include "platform/win32_handles.h"

namespace regtweak {

class MountedHive {
public:
    // Unloads a mount of that name left behind by an earlier run that was killed, then loads the file
    // (RegLoadKeyW) and opens its root past its permissions (REG_OPTION_BACKUP_RESTORE). The backup and
    // restore privileges are held for as long as the hive is mounted. Throws ESystemError with the
    // system's reason; a hive whose root cannot be opened is unloaded again before, and the message
    // says so when that fails too. calls must outlive the object.
    static MountedHive Load(const std::wstring& mountName, const std::wstring& hiveFile,
                            const HiveCalls& calls = SystemHiveCalls());

    MountedHive(MountedHive&& other) noexcept;
    MountedHive& operator=(MountedHive&& other) noexcept;
    MountedHive(const MountedHive&) = delete;
    MountedHive& operator=(const MountedHive&) = delete;
    // Unloads as Unload does; a failure here is lost, so owners that can report call Unload first.
    ~MountedHive();

    // The root of the mounted hive; null once unloaded.
    HKEY Root() const noexcept { return root_.get(); }
    // Closes the root, then unloads, tried again for a while (UnloadHive). Returns ERROR_SUCCESS, or the
    // failure, after which the hive stays mounted, its root is open again, and Unload may be called
    // again (once the other handles into it are closed). Never throws.
    LSTATUS Unload() noexcept;

private:
    MountedHive(std::wstring mountName, UniqueKey root, const HiveCalls& calls, HivePrivileges privileges,
                CrashMountSlot slot)
        : mountName_(std::move(mountName)),
          root_(std::move(root)),
          calls_(&calls),
          privileges_(std::move(privileges)),
          slot_(slot) {}
    void OpenRootAgain() noexcept;

    std::wstring mountName_;  // empty: nothing mounted
    UniqueKey root_;
    const HiveCalls* calls_;
    std::optional<HivePrivileges> privileges_;
    CrashMountSlot slot_;
};

}  // namespace regtweak
