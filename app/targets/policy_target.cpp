#include "app/targets/policy_target.h"

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/targets/owned_target.h"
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
    try {
        std::optional<std::vector<std::uint8_t>> bytes = ReadFileIfPresent(path);
        return bytes ? std::move(*bytes) : std::vector<std::uint8_t>();
    } catch (const std::runtime_error& e) {
        throw EUserTargetError("Не удалось прочитать файл " + Quoted(path) + ".\n" + e.what());
    }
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

// What OK puts back when it cannot finish: the bytes a replaced file had, or nothing when it was new.
struct ReplacedFile {
    std::string path;
    std::optional<std::vector<std::uint8_t>> before;
};

// Puts back, last first, every file OK replaced; answers what the message adds about them. A change
// half written would wait for the next raise of the version by anyone, and then take effect unasked.
std::string PutBack(const std::vector<ReplacedFile>& replaced) {
    if (replaced.empty()) return "\nНи один файл политики не изменён.";
    std::string failures;
    for (std::size_t left = replaced.size(); left > 0; --left) {
        const ReplacedFile& file = replaced[left - 1];
        try {
            if (file.before) {
                WriteFileAtomically(file.path, *file.before);
            } else {
                DeleteFileIfPresent(file.path);
            }
        } catch (const std::exception& e) {
            failures += "\n" + Quoted(file.path) + ": " + e.what();
        }
    }
    if (failures.empty())
        return "\nУже записанные файлы возвращены к прежнему виду: ни один файл политики не изменён.";
    return "\n\nНе удалось вернуть прежнее содержимое файлов:" + failures +
           "\nЭти файлы остались изменёнными, а версия политики, возможно, не повышена: изменения вступят "
           "в силу при следующем повышении версии любой программой. Закройте программу, которая держит "
           "файлы, и нажмите OK ещё раз.";
}

PolicyFile ReadPolicyAt(const std::string& path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = ReadFileIfPresent(path);
    } catch (const std::runtime_error& e) {
        throw EUserTargetError("Не удалось прочитать файл " + Quoted(path) + ".\n" + e.what());
    }
    try {
        return ReadPolicyFile(path, std::move(bytes));
    } catch (const std::runtime_error& e) {
        throw EUserTargetError(e.what());
    }
}

// Every folder from the policies' root down, as the Group Policy editor makes them when they are missing.
void MakeFoldersFor(const std::string& file) {
    for (std::size_t slash = file.find('\\', 3); slash != std::string::npos;
         slash = file.find('\\', slash + 1)) {
        const std::wstring folder = Widen(file.substr(0, slash));
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            ThrowSystemError(GetLastError());
        }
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
            PolicyFile user = ReadPolicyAt(files_.UserPol());
            PolicyFile machine = ReadPolicyAt(files_.MachinePol());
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
        WriteAll(writes);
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
        std::optional<std::vector<std::uint8_t>> now;
        try {
            now = ReadFileIfPresent(path);
        } catch (const std::runtime_error& e) {
            throw EUserTargetError("Не удалось прочитать файл " + Quoted(path) + ".\n" + e.what());
        }
        if (now.value_or(std::vector<std::uint8_t>{}) == store_->File(root).Bytes()) return;
        throw EUserTargetError(
            "Файл " + Quoted(path) +
            " изменила другая программа, пока сохранялись настройки. Ни один файл политики "
            "не изменён. Нажмите OK ещё раз: изменения будут записаны в файл в его новом "
            "виде.");
    }

    // The policy files first, then the gpt.ini files that make the client take them; all of them or, as
    // far as the files let it, none.
    static void WriteAll(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& writes) {
        std::vector<ReplacedFile> replaced;
        for (const auto& [path, bytes] : writes) {
            std::optional<std::vector<std::uint8_t>> before;
            try {
                // Read again now: the folder is this copy's while it writes, so these are the bytes replaced.
                before = ReadFileIfPresent(path);
                MakeFoldersFor(path);
                WriteFileAtomically(path, bytes);
            } catch (const std::exception& e) {
                throw EUserTargetError("Не удалось записать файл " + Quoted(path) + ".\n" + e.what() +
                                       PutBack(replaced));
            }
            replaced.push_back({path, std::move(before)});
        }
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
