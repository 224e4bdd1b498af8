#include "app/targets/policy_target.h"

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/targets/owned_target.h"
#include "app/targets/policy_file_reads.h"
#include "app/win32/system_library.h"
#include "platform/errors.h"
#include "platform/policy/gpt_ini.h"
#include "platform/policy/gpt_ini_file.h"
#include "platform/policy/group_policy_editions.h"
#include "platform/policy/local_policy_commit.h"
#include "platform/policy/policy_messages.h"
#include "platform/policy/policy_store.h"
#include "platform/policy/win32/policy_file_system.h"
#include "platform/policy/win32/policy_files_owner.h"
#include "platform/profiles/mount_owner.h"
#include "platform/text/quoted.h"
#include "platform/text/win32_text.h"
#include "settings/policy_values.h"

namespace regtweak {
namespace {

constexpr std::string_view kNoGroupPolicy =
    "Эта редакция Windows (Домашняя, Начальная или другая без групповой политики) не применяет локальные "
    "групповые политики: настройки, записанные в них, не подействуют ни на кого. Выберите пользователей по "
    "одному (\"Выбрать пользователя...\") или профиль по умолчанию для новых пользователей.";
constexpr std::string_view kTurnedOff =
    "Политика домена отключила на этом компьютере обработку локальных групповых политик (параметр "
    "\"Отключить обработку объектов локальной групповой политики\", DisableLGPOProcessing в "
    "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System). Настройки этой политики будут записаны, "
    "но клиент групповой политики не применит их, пока политика домена не изменится.";
constexpr std::string_view kDomainController =
    "На контроллере домена нет множественных локальных политик (для администраторов, не администраторов и "
    "отдельных учётных записей). Используйте групповую политику домена.";

// Checks that OK will be able to raise the given halves of the file: only what OK may touch, so a
// damaged list of a half this policy never writes refuses nothing.
void RefuseUnreadableGptIni(const std::string& path, const std::optional<std::vector<std::uint8_t>>& bytes,
                            PolicyHalves checked) {
    try {
        UpdateGptIniFile(bytes.value_or(std::vector<std::uint8_t>{}), checked);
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
                 LayerSubject layers, std::string warning)
        : OwnedTarget(std::move(owned), std::move(caption), std::move(id)),
          files_(std::move(files)),
          layers_(std::move(layers)),
          warning_(std::move(warning)) {}

    std::string Warning() const override { return warning_; }

    TargetKind Kind() const override { return TargetKind::Policy; }
    RegistryStore& Open() override {
        if (!store_) {
            LoadedLocalPolicy loaded;
            loaded.userPol = ReadPolicyBytes(files_.UserPol());
            loaded.machinePol = ReadPolicyBytes(files_.MachinePol());
            PolicyFile user = PolicyFileOf(files_.UserPol(), loaded.userPol);
            PolicyFile machine = PolicyFileOf(files_.MachinePol(), loaded.machinePol);
            // gpt.ini is raised from these bytes at OK, and only while it still reads so.
            loaded.userGptIni = ReadPolicyBytes(files_.UserGptIni());
            RefuseUnreadableGptIni(files_.UserGptIni(), loaded.userGptIni, {true, files_.SameFolder()});
            if (!files_.SameFolder()) {
                loaded.machineGptIni = ReadPolicyBytes(files_.MachineGptIni());
                RefuseUnreadableGptIni(files_.MachineGptIni(), loaded.machineGptIni, {false, true});
            }
            store_.emplace(std::move(user), std::move(machine), SettingsPolicyValues());
            loaded_ = std::move(loaded);
        }
        return *store_;
    }

    RegistryStore& Commit() override {
        const PolicyFilesOwnership writing = PolicyFilesOwnership::Take(files_);
        PolicyStore::Written user = store_->Write(PredefinedRoot::CurrentUser);
        PolicyStore::Written machine = store_->Write(PredefinedRoot::LocalMachine);
        const auto bytesOf = [](const PolicyStore::Written& written) {
            return written.changed ? std::optional(written.file.Bytes()) : std::nullopt;
        };
        RunCommit(PlanPolicyCommit(LocalPolicyCommit(files_, loaded_, bytesOf(user), bytesOf(machine))),
                  SystemPolicyFiles());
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
    LocalPolicyFiles files_;
    LayerSubject layers_;
    std::string warning_;
    std::optional<PolicyStore> store_;
    LoadedLocalPolicy loaded_;  // the files the store was read from
};

std::string CaptionOf(LocalPolicyKind kind, const std::string& accountName) {
    const LocalPolicy* policy = LocalPolicyOf(kind);
    return "Для локальной политики " + Quoted(policy != nullptr ? std::string(policy->name) : accountName);
}

std::string IdOf(LocalPolicyKind kind, const std::string& accountSid) {
    const LocalPolicy* policy = LocalPolicyOf(kind);
    return policy != nullptr ? LocalPolicyId(*policy) : "*policy:" + accountSid;
}

}  // namespace

std::string LocalPolicyId(const LocalPolicy& policy) {
    return "*policy:" + std::string(policy.option);
}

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
        std::move(id), LayerSubject{LayerSubject::Kind::Policy, kind, accountSid, accountName},
        machine.LocalPoliciesTurnedOff() ? std::string(kTurnedOff) : std::string());
}

}  // namespace regtweak
