#include "platform/profiles/mounted_hive.h"

#include <utility>

#include "platform/errors.h"
#include "platform/profiles/hive_privileges.h"
#include "platform/text/system_message.h"

namespace regtweak {
namespace {

// Unloading needs the same privileges as loading; they are enabled for each call on its own, so that
// two hives mounted one after the other never put back each other's privileges.
LSTATUS UnloadMount(const std::wstring& mountName) noexcept {
    try {
        const HivePrivileges privileges = HivePrivileges::Enable();
        return RegUnLoadKeyW(HKEY_USERS, mountName.c_str());
    } catch (const ESystemError& e) {
        return static_cast<LSTATUS>(e.Code());
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace

bool UsersKeyExists(const std::wstring& name) {
    UniqueKey key;
    return RegOpenKeyExW(HKEY_USERS, name.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

MountedHive MountedHive::Load(const std::wstring& mountName, const std::wstring& hiveFile) {
    // A hive file is refused unless the program may back up and restore files.
    const HivePrivileges privileges = HivePrivileges::Enable();
    if (UsersKeyExists(mountName)) {
        if (const LSTATUS stale = RegUnLoadKeyW(HKEY_USERS, mountName.c_str()); stale != ERROR_SUCCESS)
            ThrowSystemError(static_cast<std::uint32_t>(stale));
    }
    if (const LSTATUS loaded = RegLoadKeyW(HKEY_USERS, mountName.c_str(), hiveFile.c_str());
        loaded != ERROR_SUCCESS) {
        ThrowSystemError(static_cast<std::uint32_t>(loaded));
    }
    UniqueKey root;
    const LSTATUS opened = RegOpenKeyExW(HKEY_USERS, mountName.c_str(), 0, KEY_ALL_ACCESS, root.put());
    if (opened != ERROR_SUCCESS) {
        RegUnLoadKeyW(HKEY_USERS, mountName.c_str());
        ThrowSystemError(static_cast<std::uint32_t>(opened));
    }
    return MountedHive(mountName, std::move(root));
}

MountedHive::MountedHive(MountedHive&& other) noexcept
    : mountName_(std::exchange(other.mountName_, {})), root_(std::move(other.root_)) {}

MountedHive& MountedHive::operator=(MountedHive&& other) noexcept {
    if (this != &other) {
        Unload();
        mountName_ = std::exchange(other.mountName_, {});
        root_ = std::move(other.root_);
    }
    return *this;
}

MountedHive::~MountedHive() {
    Unload();
}

LSTATUS MountedHive::Unload() noexcept {
    if (mountName_.empty()) return ERROR_SUCCESS;
    // The hive's own root handle would keep it mounted.
    root_.reset();
    const LSTATUS status = UnloadMount(mountName_);
    if (status == ERROR_SUCCESS) {
        mountName_.clear();
    } else {
        // Still mounted: its owner goes on working on it.
        RegOpenKeyExW(HKEY_USERS, mountName_.c_str(), 0, KEY_ALL_ACCESS, root_.put());
    }
    return status;
}

}  // namespace regtweak
