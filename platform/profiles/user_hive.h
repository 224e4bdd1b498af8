#pragma once
// The per-user root of another user's profile or of the default profile: HKEY_USERS\<SID> when the
// user's hive is loaded already (the user is logged on, or a service holds it), otherwise the profile's
// NTUSER.DAT mounted under HKEY_USERS for as long as the object lives.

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
    static UserHive OpenProfile(const UserProfile& profile);
    static UserHive OpenDefaultProfile();

    UserHive(UserHive&&) noexcept = default;
    UserHive& operator=(UserHive&&) noexcept = default;
    UserHive(const UserHive&) = delete;
    UserHive& operator=(const UserHive&) = delete;
    ~UserHive() = default;

    HKEY Root() const noexcept { return mounted_ ? mounted_->Root() : loaded_.get(); }
    // Lets go of the root and unloads what this object mounted. Empty when done; otherwise the
    // message, and the hive stays mounted so that Release may be tried again. Never throws.
    std::string Release() noexcept;

private:
    UserHive(std::string subject, UniqueKey loaded, std::optional<MountedHive> mounted)
        : subject_(std::move(subject)), loaded_(std::move(loaded)), mounted_(std::move(mounted)) {}

    std::string subject_;  // "пользователя \"name\"" or "по умолчанию", after the word "профиль"
    UniqueKey loaded_;  // HKEY_USERS\<SID>, already loaded by someone else
    std::optional<MountedHive> mounted_;
};

}  // namespace regtweak
