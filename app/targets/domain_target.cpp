#include "app/targets/domain_target.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/targets/policy_file_reads.h"
#include "platform/errors.h"
#include "platform/policy/directory_text.h"
#include "platform/policy/domain_policy.h"
#include "platform/policy/gpt_ini_file.h"
#include "platform/policy/policy_commit.h"
#include "platform/policy/policy_messages.h"
#include "platform/policy/policy_store.h"
#include "platform/policy/win32/policy_file_system.h"
#include "platform/text/quoted.h"
#include "settings/policy_values.h"

namespace regtweak {
namespace {

using Bytes = std::vector<std::uint8_t>;

class DomainPolicyTarget final : public Target {
public:
    DomainPolicyTarget(std::unique_ptr<PolicyDirectory> directory, DirectoryPolicyObject object)
        : directory_(std::move(directory)),
          object_(std::move(object)),
          folder_(FolderOnServer(object_.fileSysPath, directory_->Server())) {}

    TargetKind Kind() const override { return TargetKind::Policy; }
    std::string Id() const override { return "*gpo:" + object_.guid; }
    std::string Caption() const override {
        return "Для групповой политики " + Quoted(object_.displayName) + " (домен " + directory_->Domain() +
               ")";
    }
    bool SessionEffects() const override { return false; }

    // The window opens the target to load it, closes it between the load and OK, and opens it again for
    // OK: what the directory and GPT.INI said at the first opening is what OK compares with, so that
    // another editor's change in between refuses the OK.
    RegistryStore& Open() override {
        if (!store_) {
            if (!loaded_) {
                // The directory first: a change by another editor between the two reads then shows as a
                // GPT.INI newer than the directory's version, which OK takes the larger of.
                Snapshot snapshot{directory_->Read(object_.dn), ReadPolicyBytes(GptIni())};
                try {
                    GptIniFileVersion(snapshot.gptIni.value_or(Bytes{}));
                } catch (const GptIniError& e) {
                    throw EUserTargetError(GptIniRefusal(GptIni(), e));
                }
                loaded_ = std::move(snapshot);
            }
            loadedUser_ = ReadPolicyBytes(UserPol());
            loadedMachine_ = ReadPolicyBytes(MachinePol());
            store_.emplace(PolicyFileOf(UserPol(), loadedUser_), PolicyFileOf(MachinePol(), loadedMachine_),
                           SettingsPolicyValues());
        }
        return *store_;
    }

    RegistryStore& Commit() override {
        PolicyStore::Written user = store_->Write(PredefinedRoot::CurrentUser);
        PolicyStore::Written machine = store_->Write(PredefinedRoot::LocalMachine);
        if (!user.changed && !machine.changed) return *store_;
        const PolicyHalves changed{user.changed, machine.changed};
        const Bytes userBytes = user.file.Bytes();
        const Bytes machineBytes = machine.file.Bytes();
        const PolicyHalves holds{userBytes.size() > kPolicyHeaderSize,
                                 machineBytes.size() > kPolicyHeaderSize};
        DomainPolicyUpdate update;
        try {
            update = PlanDomainPolicyUpdate(loaded_->directory, loaded_->gptIni, changed, holds);
        } catch (const GptIniError& e) {
            throw EUserTargetError(GptIniRefusal(GptIni(), e));
        } catch (const DirectoryPolicyError& e) {
            throw EUserTargetError(std::string(e.what()) + ". Ничего не записано.");
        }
        // The files of a half, then GPT.INI with the version both places get, each checked unchanged since
        // loading before anything is written; then the directory object, whose refusal puts the files back.
        PolicyCommitRequest request;
        request.policies.push_back(
            {UserPol(), loadedUser_, user.changed ? std::optional(userBytes) : std::nullopt});
        request.policies.push_back(
            {MachinePol(), loadedMachine_, machine.changed ? std::optional(machineBytes) : std::nullopt});
        request.policies.push_back({GptIni(), loaded_->gptIni, update.gptIni});
        request.folders = {{folder_ + "\\User", false}, {folder_ + "\\Machine", false}};
        CommitPlan plan = PlanPolicyCommit(request);
        plan.preconditions.emplace_back([this] { RefuseChangedSinceLoaded(); });
        plan.after.push_back(
            {"объект групповой политики в каталоге домена " + directory_->Domain(),
             [this, &update] { directory_->Write(object_.dn, loaded_->directory, update.directory); }});
        RunCommit(plan, SystemPolicyFiles());
        // Read back, as the next start would; what OK wrote is what the next OK compares with.
        store_.reset();
        loaded_.reset();
        return Open();
    }

    PolicyStore* Policy() override { return store_ ? &*store_ : nullptr; }

    std::string Close() noexcept override {
        store_.reset();
        return {};
    }

private:
    std::string UserPol() const { return folder_ + "\\User\\Registry.pol"; }
    std::string MachinePol() const { return folder_ + "\\Machine\\Registry.pol"; }
    std::string GptIni() const { return folder_ + "\\GPT.INI"; }

    // Another administrator's edit since the window loaded: OK writes nothing over it. The plan has
    // checked the files already; GPT.INI is read again here for the message that names the change.
    void RefuseChangedSinceLoaded() {
        const DirectoryPolicy now = directory_->Read(object_.dn);
        const std::optional<Bytes> gptIniNow = ReadPolicyBytes(GptIni());
        if (const std::optional<std::string> refusal = ChangedByAnotherEditor(
                object_.displayName, loaded_->directory, now, loaded_->gptIni, gptIniNow)) {
            throw EUserTargetError(*refusal);
        }
    }

    std::unique_ptr<PolicyDirectory> directory_;
    DirectoryPolicyObject object_;
    std::string folder_;
    struct Snapshot {
        DirectoryPolicy directory;
        std::optional<Bytes> gptIni;
    };
    std::optional<Snapshot> loaded_;
    std::optional<Bytes> loadedUser_, loadedMachine_;
    std::optional<PolicyStore> store_;
};

}  // namespace

std::unique_ptr<Target> OpenDomainPolicy(std::unique_ptr<PolicyDirectory> directory,
                                         const std::string& nameOrGuid) {
    DirectoryPolicyObject object = directory->Find(nameOrGuid);
    return std::make_unique<DomainPolicyTarget>(std::move(directory), std::move(object));
}

}  // namespace regtweak
