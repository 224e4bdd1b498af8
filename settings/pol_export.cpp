#include "settings/pol_export.h"

#include "platform/settings_registry.h"
#include "settings/apply_settings.h"
#include "settings/policy_values.h"

namespace regtweak {

WrittenPolicyFiles WriteChosenSettings(PolicyDocument user, PolicyDocument machine,
                                       std::span<const ChosenSetting> chosen) {
    PolicyStore store(std::move(user), std::move(machine), SettingsPolicyValues());
    {
        SettingsRegistry registry(store);
        ApplyChosenSettings(chosen, registry);
    }
    return {store.Write(PredefinedRoot::CurrentUser), store.Write(PredefinedRoot::LocalMachine)};
}

std::vector<std::uint8_t> RegistryPolBytes(std::span<const ChosenSetting> chosen, PredefinedRoot root) {
    WrittenPolicyFiles files = WriteChosenSettings({}, {}, chosen);
    return std::move(root == PredefinedRoot::CurrentUser ? files.user : files.machine).bytes;
}

}  // namespace regtweak
