#pragma once
// A local policy as a target over two Registry.pol files in memory: the one read and the one write run
// on it as on the machine's policies. Commit writes back the files that changed and keeps what it wrote.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/policy/policy_store.h"
#include "settings/pol_export.h"
#include "settings/policy_values.h"
#include "settings/target.h"

namespace regtweak::testing {

class MemoryPolicyTarget final : public Target {
public:
    using Bytes = std::vector<std::uint8_t>;
    MemoryPolicyTarget(Bytes& user, Bytes& machine) : user_(user), machine_(machine) {}

    TargetKind Kind() const override { return TargetKind::Policy; }
    std::string Id() const override { return "*policy:nonadmins"; }
    std::string Caption() const override { return "Для локальной политики \"Не администраторы\""; }
    bool SessionEffects() const override { return false; }
    RegistryStore& Open() override {
        if (!store_)
            store_.emplace(PolicyFile::Read(user_), PolicyFile::Read(machine_), SettingsPolicyValues());
        return *store_;
    }
    RegistryStore& Commit() override {
        written_ = WrittenPolicyFiles{store_->Write(PredefinedRoot::CurrentUser),
                                      store_->Write(PredefinedRoot::LocalMachine)};
        if (written_->user.changed) user_ = written_->user.file.Bytes();
        if (written_->machine.changed) machine_ = written_->machine.file.Bytes();
        store_.reset();
        return Open();
    }
    PolicyStore* Policy() override { return store_ ? &*store_ : nullptr; }
    std::string Close() noexcept override {
        store_.reset();
        return {};
    }

    // The files the last Commit wrote.
    const std::optional<WrittenPolicyFiles>& Written() const { return written_; }

private:
    Bytes& user_;
    Bytes& machine_;
    std::optional<PolicyStore> store_;
    std::optional<WrittenPolicyFiles> written_;
};

}  // namespace regtweak::testing
