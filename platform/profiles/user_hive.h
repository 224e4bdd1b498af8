#pragma once
// The per-user root of another user's profile or of the default profile: HKEY_USERS\<SID> when the
// user's hive is loaded already (the user is logged on, or a service holds it), otherwise the profile's
// hive file mounted under HKEY_USERS, under the name this copy owns, for as long as the object lives.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/profiles/mounted_hive.h"
#include "platform/profiles/user_profiles.h"
#include "platform/win32_handles.h"

namespace regtweak {

class UserHive {
public:
    // Each throws EUserTargetError with a Russian message that names the user and the system's reason.
    // A mandatory profile whose user is logged on is refused: its changes would be lost at logoff.
    // Both open the hive past its permissions (REG_OPTION_BACKUP_RESTORE) while the backup and restore
    // privileges are held. calls must outlive the object.
    static UserHive OpenProfile(const UserProfile& profile, const std::wstring& mountName,
                                const HiveCalls& calls = SystemHiveCalls());
    static UserHive OpenDefaultProfile(const std::wstring& mountName,
                                       const HiveCalls& calls = SystemHiveCalls());

    UserHive(UserHive&&) noexcept = default;
    UserHive& operator=(UserHive&&) noexcept = default;
    UserHive(const UserHive&) = delete;
    UserHive& operator=(const UserHive&) = delete;
    ~UserHive() = default;

    // Never null while the object lives: a hive whose root cannot be opened again after a failed unload
    // is reported by Release, not handed on.
    HKEY Root() const noexcept { return mounted_ ? mounted_->Root() : loaded_.get(); }
    // The options every key below Root is opened and created with: REG_OPTION_BACKUP_RESTORE while the
    // privileges are held, so that the hive's permissions keep no key from the administrator.
    DWORD KeyOptions() const noexcept {
        return mounted_ || loadedPrivileges_ ? REG_OPTION_BACKUP_RESTORE : 0;
    }
    // Lets go of the root and unloads what this object mounted. Empty when done; otherwise the
    // message, and the hive stays mounted with its root open, so that Release may be tried again.
    // Never throws.
    std::string Release() noexcept;

private:
    UserHive(std::string subject, UniqueKey loaded, std::optional<HivePrivileges> loadedPrivileges,
             std::optional<MountedHive> mounted)
        : subject_(std::move(subject)),
          loaded_(std::move(loaded)),
          loadedPrivileges_(std::move(loadedPrivileges)),
          mounted_(std::move(mounted)) {}

    std::string subject_;  // "пользователя \"name\"" or "по умолчанию", after the word "профиль"
    UniqueKey loaded_;                                // HKEY_USERS\<SID>, already loaded by someone else
    std::optional<HivePrivileges> loadedPrivileges_;  // held while loaded_ is open, when the token has them
    std::optional<MountedHive> mounted_;
};

}  // namespace regtweak
