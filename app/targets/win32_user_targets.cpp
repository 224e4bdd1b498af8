#include "app/targets/win32_user_targets.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "app/dialogs/people_choices.h"
#include "app/start/session_user.h"
#include "app/targets/domain_target.h"
#include "app/targets/owned_target.h"
#include "app/targets/policy_target.h"
#include "platform/errors.h"
#include "platform/policy/win32/local_account.h"
#include "platform/profiles/mount_owner.h"
#include "platform/profiles/user_hive.h"
#include "platform/profiles/user_profiles.h"
#include "platform/registry/win32_store.h"
#include "platform/security/win32_security.h"
#include "platform/text/quoted.h"
#include "platform/text/win32_text.h"
#include "settings/load_settings.h"

namespace regtweak {
namespace {

constexpr std::string_view kDefaultProfileText = "Профиль по умолчанию (новые пользователи)";
constexpr std::string_view kDefaultProfileCaption = "Для профиля по умолчанию (новые пользователи)";

// Another user's profile or the default profile, owned by this copy for as long as the object lives and
// mounted only between Open and Close.
class ProfileTarget final : public OwnedTarget {
public:
    using HiveOpener = std::function<UserHive(const std::wstring& mountName)>;

    ProfileTarget(ProfileOwnership owned, HiveOpener openHive, std::string subject, std::string caption,
                  std::string id, LayerSubject layers, std::string warning = {})
        : OwnedTarget(std::move(owned), std::move(caption), std::move(id)),
          openHive_(std::move(openHive)),
          subject_(std::move(subject)),
          layers_(std::move(layers)),
          warning_(std::move(warning)) {}

    std::string Warning() const override { return warning_; }
    LayerSubject Subject() const override { return layers_; }

    RegistryStore& Open() override {
        // Looked for anew each time: a user who logged on since the last time is written in place.
        if (!hive_) hive_.emplace(openHive_(Owned().MountName()));
        if (hive_->Root() == nullptr) {
            throw EUserTargetError("Профиль " + subject_ +
                                   " остаётся загруженным, но открыть его снова не удалось.");
        }
        if (!store_) store_.emplace(hive_->Root(), hive_->KeyOptions());
        return *store_;
    }
    std::string Close() noexcept override {
        if (!hive_) return {};
        store_.reset();
        std::string failure = hive_->Release();
        if (failure.empty()) hive_.reset();
        return failure;
    }

private:
    HiveOpener openHive_;
    std::string subject_;  // after the word "Профиль"
    LayerSubject layers_;
    std::string warning_;
    // The store only borrows the hive's root, so it goes first.
    std::optional<UserHive> hive_;
    std::optional<Win32Store> store_;
};

ProfileOwnership Own(std::wstring_view profile, const std::string& subject) {
    std::optional<ProfileOwnership> owned = ProfileOwnership::Take(MountNameOf(profile));
    if (!owned) {
        throw EUserTargetError("Профиль " + subject +
                               " уже открыт в другой копии этой программы. Закройте её или выберите другого "
                               "пользователя.");
    }
    return std::move(*owned);
}

std::unique_ptr<Target> OpenProfile(const UserProfile& profile) {
    std::string subject = "пользователя " + Quoted(profile.ShownName());
    ProfileOwnership owned = Own(Widen(profile.sid), subject);
    return std::make_unique<ProfileTarget>(
        std::move(owned),
        [profile](const std::wstring& mountName) { return UserHive::OpenProfile(profile, mountName); },
        std::move(subject), UserCaption(profile.ShownName()), profile.sid,
        LayerSubject{LayerSubject::Kind::Person, LocalPolicyKind::AllUsers, profile.sid, profile.account},
        RoamingWarning(profile));
}

std::unique_ptr<Target> OpenDefaultProfile() {
    ProfileOwnership owned = Own(L"Default", "по умолчанию");
    return std::make_unique<ProfileTarget>(
        std::move(owned),
        [](const std::wstring& mountName) { return UserHive::OpenDefaultProfile(mountName); }, "по умолчанию",
        std::string(kDefaultProfileCaption), kDefaultProfileId,
        LayerSubject{LayerSubject::Kind::DefaultProfile, LocalPolicyKind::AllUsers, {}, {}});
}

bool Before(const std::string& a, const std::string& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Widen(a).c_str(), -1, Widen(b).c_str(), -1) ==
           CSTR_LESS_THAN;
}

}  // namespace

std::vector<TargetChoice> Win32UserTargets::Choices() {
    PeopleOnThisComputer people{ListUserProfiles(), RunningUserSid(), GetLogonUserName(),
                                SessionAccountName()};
    std::vector<TargetChoice> choices = PeopleChoices(people, &Before);
    choices.push_back({std::string(kDefaultProfileText), kDefaultProfileId});
    for (const LocalPolicy& policy : kLocalPolicies)
        choices.push_back({std::string(policy.choiceText), LocalPolicyId(policy)});
    choices.push_back({kDomainPoliciesText, kDomainPoliciesId});
    return choices;
}

std::vector<TargetChoice> Win32UserTargets::DomainPolicies() {
    listed_ = ConnectToDomain({}, mayPrompt_);
    std::vector<TargetChoice> choices;
    for (const DirectoryPolicyObject& object : listed_->List())
        choices.push_back({object.displayName.empty() ? object.guid : object.displayName,
                           kDomainPolicyIdPrefix + object.guid});
    std::stable_sort(choices.begin(), choices.end(),
                     [](const TargetChoice& a, const TargetChoice& b) { return Before(a.text, b.text); });
    return choices;
}

std::vector<std::string> Win32UserTargets::UnloadAbandoned() {
    return UnloadAbandonedMounts();
}

std::unique_ptr<Target> Win32UserTargets::OpenRunningUser() {
    return MakeRunningUserTarget(runningUser_, GetLogonUserName(), &RunningUserOwnsSession);
}

std::unique_ptr<Target> Win32UserTargets::OpenById(const std::string& id, std::chrono::milliseconds bound) {
    if (id == kRunningUserId) return OpenRunningUser();
    if (id == kDefaultProfileId) return OpenDefaultProfile();
    if (id.rfind(kDomainPolicyIdPrefix, 0) == 0) {
        std::unique_ptr<PolicyDirectory> directory =
            listed_ ? std::move(listed_) : ConnectToDomain({}, mayPrompt_);
        return OpenDomainPolicy(std::move(directory),
                                id.substr(std::string_view(kDomainPolicyIdPrefix).size()));
    }
    for (const LocalPolicy& policy : kLocalPolicies) {
        if (id == LocalPolicyId(policy)) return OpenLocalPolicy(machine_, policy.kind);
    }
    const UserProfile profile = FindUserProfile(id, SystemAccountLookup(), bound);
    // The running user named on the command line is the running user, with the session's steps after OK.
    if (profile.sid == RunningUserSid()) return OpenRunningUser();
    return OpenProfile(profile);
}

std::unique_ptr<Target> Win32UserTargets::Open(const TargetChoice& choice) {
    return OpenById(choice.id);
}

std::unique_ptr<Target> Win32UserTargets::Open(const UserTarget& target) {
    switch (target.kind) {
        case UserTarget::Kind::RunningUser:
            return OpenRunningUser();
        case UserTarget::Kind::DefaultProfile:
            return OpenById(kDefaultProfileId);
        case UserTarget::Kind::PolicyAllUsers:
            return OpenLocalPolicy(machine_, LocalPolicyKind::AllUsers);
        case UserTarget::Kind::PolicyNonAdministrators:
            return OpenLocalPolicy(machine_, LocalPolicyKind::NonAdministrators);
        case UserTarget::Kind::PolicyAdministrators:
            return OpenLocalPolicy(machine_, LocalPolicyKind::Administrators);
        case UserTarget::Kind::PolicyAccount:
            return OpenAccountPolicy(target.account);
        case UserTarget::Kind::DomainPolicy:
            return OpenDomainPolicy(ConnectToDomain({target.domain, target.server}, mayPrompt_),
                                    target.account);
        case UserTarget::Kind::Account:
            break;
    }
    // No window waits here: every profile's name is waited for, so that a bare name is matched against
    // them all.
    return OpenById(target.account, kEveryNameAnswered);
}

std::unique_ptr<Target> Win32UserTargets::OpenAccountPolicy(const std::string& account) {
    const LocalAccount local = ResolveLocalAccount(account);
    return OpenLocalPolicy(machine_, LocalPolicyKind::Account, local.sid, local.name);
}

}  // namespace regtweak
