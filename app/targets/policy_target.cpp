#include "app/targets/policy_target.h"

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/targets/owned_target.h"
#include "app/targets/policy_file_writes.h"
#include "app/win32/system_library.h"
#include "platform/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_contents.h"
#include "platform/policy/gpt_ini.h"
#include "platform/policy/gpt_ini_file.h"
#include "platform/policy/group_policy_editions.h"
#include "platform/policy/policy_files_owner.h"
#include "platform/policy/policy_messages.h"
#include "platform/policy/policy_store.h"
#include "platform/profiles/mount_owner.h"
#include "platform/text/quoted.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "settings/policy_values.h"

namespace regtweak {
namespace {

constexpr std::string_view kNoGroupPolicy =
    "Эта редакция Windows (Домашняя, Начальная или другая без групповой политики) не применяет локальные "
    "групповые политики: настройки, записанные в них, не подействуют ни на кого. Выберите пользователей по "
    "одному (\"Выбрать пользователя...\") или профиль по умолчанию для новых пользователей.";
constexpr std::string_view kDomainController =
    "На контроллере домена нет множественных локальных политик (для администраторов, не администраторов и "
    "отдельных учётных записей). Используйте групповую политику домена.";

// A gpt.ini and the halves of the policy that live in its folder.
struct GptIniPlan {
    std::string path;
    PolicyHalves changed;
};

std::string GptIniOf(const std::string& folder) {
    return folder + "\\gpt.ini";
}

std::vector<std::uint8_t> ReadGptIni(const std::string& path) {
    return ReadFileOrRefuse(path).value_or(std::vector<std::uint8_t>{});
}

// Checks that OK will be able to raise the given halves of the file: only what OK may touch, so a
// damaged list of a half this policy never writes refuses nothing. The text itself is read again when
// OK writes.
void RefuseUnreadableGptIni(const std::string& path, PolicyHalves checked) {
    try {
        UpdateGptIniFile(ReadGptIni(path), checked);
    } catch (const GptIniError& e) {
        throw EUserTargetError(GptIniRefusal(path, e));
    }
}

// Userenv's RefreshPolicyEx, looked up when it is needed: the client applies a raised version at its next
// refresh anyway, so a system without it (or without a client at all) only waits for that.
void AskClientToApply(bool machine) noexcept {
    try {
        static SystemLibrary userenv(L"userenv.dll");
        using RefreshPolicyExFunction = BOOL WINAPI(BOOL, DWORD);
        userenv.Get<RefreshPolicyExFunction>("RefreshPolicyEx")(machine ? TRUE : FALSE, 0);
    } catch (...) {
        // No client to ask: the change waits for the next logon or background refresh.
    }
}

class PolicyTarget final : public OwnedTarget {
public:
    PolicyTarget(ProfileOwnership owned, LocalPolicyFiles files, std::string caption, std::string id,
                 LayerSubject layers)
        : OwnedTarget(std::move(owned), std::move(caption), std::move(id)),
          files_(std::move(files)),
          layers_(std::move(layers)) {}

    TargetKind Kind() const override { return TargetKind::Policy; }
    RegistryStore& Open() override {
        if (!store_) {
            PolicyFile user = ReadPolicyFileAt(files_.UserPol());
            PolicyFile machine = ReadPolicyFileAt(files_.MachinePol());
            RefuseUnreadableGptIni(GptIniOf(files_.userFolder), {true, files_.SameFolder()});
            if (!files_.SameFolder()) RefuseUnreadableGptIni(GptIniOf(files_.machineFolder), {false, true});
            store_.emplace(std::move(user), std::move(machine), SettingsPolicyValues());
        }
        return *store_;
    }

    RegistryStore& Commit() override {
        const PolicyFilesOwnership writing = PolicyFilesOwnership::Take(files_);
        // OK read the files when it began; one that another program changed since then is not written
        // over with what was merged into the older bytes.
        RefuseChangedSinceOpened(PredefinedRoot::CurrentUser, files_.UserPol());
        RefuseChangedSinceOpened(PredefinedRoot::LocalMachine, files_.MachinePol());
        PolicyStore::Written user = store_->Write(PredefinedRoot::CurrentUser);
        PolicyStore::Written machine = store_->Write(PredefinedRoot::LocalMachine);
        // Everything is read and decided before the first byte is written: a gpt.ini that cannot be
        // changed refuses the whole OK with both files as they were.
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> writes;
        if (user.changed) writes.emplace_back(files_.UserPol(), user.file.Bytes());
        if (machine.changed) writes.emplace_back(files_.MachinePol(), machine.file.Bytes());
        std::vector<GptIniPlan> plans{{GptIniOf(files_.userFolder), {user.changed, false}}};
        if (files_.SameFolder()) {
            plans[0].changed.machine = machine.changed;
        } else {
            plans.push_back({GptIniOf(files_.machineFolder), {false, machine.changed}});
        }
        for (const GptIniPlan& plan : plans) {
            if (!plan.changed.user && !plan.changed.machine) continue;
            try {
                writes.emplace_back(plan.path, UpdateGptIniFile(ReadGptIni(plan.path), plan.changed));
            } catch (const GptIniError& e) {
                throw EUserTargetError(GptIniRefusal(plan.path, e));
            }
        }
        WritePolicyFiles(writes);
        if (user.changed) AskClientToApply(false);
        if (machine.changed) AskClientToApply(true);
        // Read back from the files, as the next start would.
        store_.reset();
        return Open();
    }

    PolicyStore* Policy() override { return store_ ? &*store_ : nullptr; }
    LayerSubject Subject() const override { return layers_; }

    std::string Close() noexcept override {
        store_.reset();
        return {};
    }

private:
    void RefuseChangedSinceOpened(PredefinedRoot root, const std::string& path) const {
        const std::optional<std::vector<std::uint8_t>> now = ReadFileOrRefuse(path);
        if (now.value_or(std::vector<std::uint8_t>{}) == store_->File(root).Bytes()) return;
        throw EUserTargetError(
            "Файл " + Quoted(path) +
            " изменила другая программа, пока сохранялись настройки. Ни один файл политики "
            "не изменён. Нажмите OK ещё раз: изменения будут записаны в файл в его новом "
            "виде.");
    }

    LocalPolicyFiles files_;
    LayerSubject layers_;
    std::optional<PolicyStore> store_;
};

std::string CaptionOf(LocalPolicyKind kind, const std::string& accountName) {
    switch (kind) {
        case LocalPolicyKind::AllUsers:
            return "Для локальной политики \"Все пользователи\"";
        case LocalPolicyKind::NonAdministrators:
            return "Для локальной политики \"Не администраторы\"";
        case LocalPolicyKind::Administrators:
            return "Для локальной политики \"Администраторы\"";
        case LocalPolicyKind::Account:
            break;
    }
    return "Для локальной политики " + Quoted(accountName);
}

std::string IdOf(LocalPolicyKind kind, const std::string& accountSid) {
    for (const GroupPolicyChoice& choice : kGroupPolicyChoices) {
        if (choice.kind == kind) return choice.id;
    }
    return "*policy:" + accountSid;
}

}  // namespace

std::unique_ptr<Target> OpenLocalPolicy(LocalPolicyMachine& machine, LocalPolicyKind kind,
                                        const std::string& accountSid, const std::string& accountName) {
    if (!EditionAppliesLocalPolicies(machine.ProductType()))
        throw EUserTargetError(std::string(kNoGroupPolicy));
    if (kind != LocalPolicyKind::AllUsers && machine.IsDomainController())
        throw EUserTargetError(std::string(kDomainController));
    std::string caption = CaptionOf(kind, accountName);
    std::string id = IdOf(kind, accountSid);
    // Two copies writing one policy would each replace the other's files.
    std::optional<ProfileOwnership> owned =
        ProfileOwnership::Take(MountNameOf(L"Policy_" + Widen(id.substr(8))));
    if (!owned) {
        throw EUserTargetError(
            "Эта локальная политика уже открыта в другой копии этой программы. Закройте её или "
            "выберите другую.");
    }
    return std::make_unique<PolicyTarget>(
        std::move(*owned), LocalPolicyFilesOf(machine.SystemFolder(), kind, accountSid), std::move(caption),
        std::move(id), LayerSubject{LayerSubject::Kind::Policy, kind, accountSid, accountName});
}

}  // namespace regtweak
