#include "app/targets/win32_user_targets.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/errors.h"
#include "platform/profiles/user_hive.h"
#include "platform/profiles/user_profiles.h"
#include "platform/win32_security.h"
#include "platform/win32_store.h"
#include "platform/win32_text.h"

namespace regtweak {
namespace {

constexpr std::string_view kDefaultProfileText = "Профиль по умолчанию (новые пользователи)";
constexpr std::string_view kDefaultProfileCaption = "Для профиля по умолчанию (новые пользователи)";

class Win32Target final : public OpenTarget {
public:
    Win32Target(UserHive hive, std::string caption, std::string id)
        : hive_(std::move(hive)), caption_(std::move(caption)), id_(std::move(id)) {
        store_.emplace(hive_.Root());
    }
    RegistryStore& Store() override { return *store_; }
    std::string Caption() const override { return caption_; }
    std::string Id() const override { return id_; }
    std::string Release() noexcept override {
        std::string failure = hive_.Release();
        // A hive that stays mounted has its root opened anew, and the window goes on with it.
        if (!failure.empty()) store_.emplace(hive_.Root());
        return failure;
    }

private:
    // The store goes first: it only borrows the hive's root.
    UserHive hive_;
    std::optional<Win32Store> store_;
    std::string caption_;
    std::string id_;
};

std::unique_ptr<OpenTarget> OpenProfile(const UserProfile& profile) {
    UserHive hive = UserHive::OpenProfile(profile);
    return std::make_unique<Win32Target>(std::move(hive), "Для пользователя \"" + profile.ShownName() + "\"",
                                         profile.sid);
}

std::unique_ptr<OpenTarget> OpenDefaultProfile() {
    return std::make_unique<Win32Target>(UserHive::OpenDefaultProfile(), std::string(kDefaultProfileCaption),
                                         kDefaultProfileId);
}

UserProfile FindProfile(std::string_view account) {
    try {
        return FindUserProfile(account);
    } catch (const ESystemError& e) {
        throw EUserTargetError("Не найден профиль пользователя \"" + std::string(account) +
                               "\" на этом компьютере.\n" + e.what());
    }
}

bool Before(const std::string& a, const std::string& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Widen(a).c_str(), -1, Widen(b).c_str(), -1) ==
           CSTR_LESS_THAN;
}

}  // namespace

std::vector<TargetChoice> Win32UserTargets::Choices() {
    const std::string running = RunningUserSid();
    std::string runningName = running.empty() ? std::string() : AccountNameOf(running, true);
    if (runningName.empty()) runningName = GetLogonUserName();
    std::vector<TargetChoice> choices{{runningName, kRunningUserId}};
    std::vector<UserProfile> profiles;
    try {
        profiles = ListUserProfiles();
    } catch (const ESystemError& e) {
        throw EUserTargetError("Не удалось прочитать список профилей пользователей.\n" +
                               std::string(e.what()));
    }
    std::vector<TargetChoice> others;
    for (const UserProfile& profile : profiles) {
        if (profile.sid != running) others.push_back({profile.ListText(), profile.sid});
    }
    std::stable_sort(others.begin(), others.end(),
                     [](const TargetChoice& a, const TargetChoice& b) { return Before(a.text, b.text); });
    choices.insert(choices.end(), others.begin(), others.end());
    choices.push_back({std::string(kDefaultProfileText), kDefaultProfileId});
    return choices;
}

std::unique_ptr<OpenTarget> Win32UserTargets::Open(const TargetChoice& choice) {
    if (choice.id == kRunningUserId) return nullptr;
    if (choice.id == kDefaultProfileId) return OpenDefaultProfile();
    return OpenProfile(FindProfile(choice.id));
}

std::unique_ptr<OpenTarget> Win32UserTargets::Open(const UserTarget& target) {
    switch (target.kind) {
        case UserTarget::Kind::RunningUser:
            return nullptr;
        case UserTarget::Kind::DefaultProfile:
            return OpenDefaultProfile();
        case UserTarget::Kind::Account:
            break;
    }
    const UserProfile profile = FindProfile(target.account);
    // The running user named on the command line is the running user, with the session's steps after OK.
    if (profile.sid == RunningUserSid()) return nullptr;
    return OpenProfile(profile);
}

}  // namespace regtweak
