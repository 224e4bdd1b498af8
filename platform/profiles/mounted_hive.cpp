#include "platform/profiles/mounted_hive.h"

#include <utility>

#include "platform/errors.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {

MountedHive MountedHive::Load(const std::wstring& mountName, const std::wstring& hiveFile,
                              const HiveCalls& calls) {
    // A hive file is refused unless the program may back up and restore files.
    HivePrivileges privileges = HivePrivileges::Enable();
    if (UsersKeyExists(mountName, calls)) {
        if (const LSTATUS stale = UnloadHive(calls, mountName); stale != ERROR_SUCCESS)
            ThrowSystemError(static_cast<std::uint32_t>(stale));
    }
    if (const LSTATUS loaded = calls.loadHive(mountName.c_str(), hiveFile.c_str()); loaded != ERROR_SUCCESS)
        ThrowSystemError(static_cast<std::uint32_t>(loaded));
    const CrashMountSlot slot = RecordMount(mountName);
    UniqueKey root;
    const LSTATUS opened =
        calls.openKey(HKEY_USERS, mountName.c_str(), REG_OPTION_BACKUP_RESTORE, KEY_ALL_ACCESS, root.put());
    if (opened != ERROR_SUCCESS) {
        const auto code = static_cast<std::uint32_t>(opened);
        const LSTATUS unloaded = UnloadHive(calls, mountName);
        if (unloaded != ERROR_SUCCESS) {
            // Left to this copy's next try under the same name, or to the sweep of the next start.
            throw ESystemError(code, SystemMessage(code) + "\nПрофиль остаётся загруженным (HKEY_USERS\\" +
                                         Narrow(mountName) + "), выгрузить его не удалось.\n" +
                                         SystemMessage(static_cast<std::uint32_t>(unloaded)));
        }
        ForgetMount(slot);
        ThrowSystemError(code);
    }
    RecordMountRoot(slot, root.get());
    return MountedHive(mountName, std::move(root), calls, std::move(privileges), slot);
}

MountedHive::MountedHive(MountedHive&& other) noexcept
    : mountName_(std::exchange(other.mountName_, {})),
      root_(std::move(other.root_)),
      calls_(other.calls_),
      privileges_(std::move(other.privileges_)),
      slot_(std::exchange(other.slot_, -1)) {}

MountedHive& MountedHive::operator=(MountedHive&& other) noexcept {
    if (this != &other) {
        Unload();
        mountName_ = std::exchange(other.mountName_, {});
        root_ = std::move(other.root_);
        calls_ = other.calls_;
        privileges_ = std::move(other.privileges_);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

MountedHive::~MountedHive() {
    Unload();
}

LSTATUS MountedHive::Unload() noexcept {
    if (mountName_.empty()) return ERROR_SUCCESS;
    // The hive's own root handle would keep it mounted.
    RecordMountRoot(slot_, nullptr);
    root_.reset();
    const LSTATUS status = UnloadHive(*calls_, mountName_);
    if (status == ERROR_SUCCESS) {
        ForgetMount(std::exchange(slot_, -1));
        mountName_.clear();
        privileges_.reset();
    } else {
        // Still mounted: its owner goes on working on it.
        OpenRootAgain();
    }
    return status;
}

void MountedHive::OpenRootAgain() noexcept {
    calls_->openKey(HKEY_USERS, mountName_.c_str(), REG_OPTION_BACKUP_RESTORE, KEY_ALL_ACCESS, root_.put());
    RecordMountRoot(slot_, root_.get());
}

}  // namespace regtweak
