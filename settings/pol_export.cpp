#include "settings/pol_export.h"

#include <array>
#include <vector>

#include "platform/policy/policy_messages.h"
#include "platform/registry/settings_registry.h"
#include "settings/apply_settings.h"
#include "settings/policy_marks.h"
#include "settings/policy_values.h"

namespace regtweak {

WrittenPolicyFiles WriteChosenSettings(PolicyFile user, PolicyFile machine,
                                       std::span<const ChosenSetting> chosen) {
    PolicyStore store(std::move(user), std::move(machine), SettingsPolicyValues());
    {
        SettingsRegistry registry(store);
        ApplyChosenSettings(chosen, registry);
    }
    // An export is a whole state: every setting is written from its mark, none kept as the files had it.
    std::vector<CheckMark> marks(kCatalogue.size(), CheckMark::Mixed);
    for (const ChosenSetting& c : chosen) {
        const std::size_t at = CatalogueIndexOf(c.setting->list, c.setting->index);
        if (at < marks.size()) marks[at] = c.mark;
    }
    std::array<bool, kCatalogue.size()> rewrite{};
    rewrite.fill(true);
    StatePolicySettings(store, marks, rewrite, ClearedOutsidePolicyKeys::Unstated);
    return {store.Write(PredefinedRoot::CurrentUser), store.Write(PredefinedRoot::LocalMachine)};
}

void LeaveClearedUnstated(std::span<ChosenSetting> chosen) {
    for (ChosenSetting& c : chosen) {
        if (!c.On()) c.mark = CheckMark::Mixed;
    }
}

PolicyFileWrites ExportIntoPolicyFiles(PolicyFileRead user, PolicyFileRead machine,
                                       std::span<const ChosenSetting> chosen) {
    const bool userExisted = user.bytes.has_value();
    const bool machineExisted = machine.bytes.has_value();
    PolicyFile userFile = ReadPolicyFile(user.path, std::move(user.bytes));
    PolicyFile machineFile = ReadPolicyFile(machine.path, std::move(machine.bytes));
    WrittenPolicyFiles written = WriteChosenSettings(std::move(userFile), std::move(machineFile), chosen);
    PolicyFileWrites writes;
    if (!userExisted || written.user.changed) writes.user = std::move(written.user.file);
    if (!machineExisted || written.machine.changed) writes.machine = std::move(written.machine.file);
    return writes;
}

std::vector<std::uint8_t> RegistryPolBytes(std::span<const ChosenSetting> chosen, PredefinedRoot root) {
    WrittenPolicyFiles files = WriteChosenSettings(PolicyFile::Read({}), PolicyFile::Read({}), chosen);
    return (root == PredefinedRoot::CurrentUser ? files.user : files.machine).file.Bytes();
}

}  // namespace regtweak
