#include "settings/apply_settings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "settings/catalogue.h"
#include "settings/chosen_setting.h"
#include "settings/key_openings.h"

namespace regtweak {
namespace {

[[noreturn]] void FailedToSet(std::string_view name) {
    throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}

// The switch goes into the current key, ExplorerPolicyKey; afterwards RestrictRunKey holds exactly
// "1".."n". It is emptied before the entries are written: the registry keeps a value's place when it is
// overwritten, so an old "2" enumerated before an old "1" would load the list back in another order.
void StorePrograms(SettingsRegistry& registry, const ChosenSetting& chosen) {
    const std::string_view switchName = chosen.setting->value;
    registry.WriteDword(switchName, chosen.dword);
    if (!registry.OpenPath(KeyPathOf(kProgramListKey).path, true)) {
        // The switch's key is still current: no entry may land there.
        registry.CloseCurrent();
        FailedToSet(switchName);
    }
    std::vector<std::string> names;
    registry.ListValueNames(names);
    for (const std::string& name : names) registry.RemoveValue(name);
    for (std::size_t i = 0; i < chosen.programs.size(); ++i) {
        registry.WriteText(std::to_string(i + 1), chosen.programs[i]);
    }
}

void Store(SettingsRegistry& registry, const ChosenSetting& chosen) {
    const Setting& s = *chosen.setting;
    switch (s.kind) {
        case Kind::Flag:
        case Kind::DriveMask:
            registry.WriteDword(s.value, chosen.dword);
            break;
        case Kind::TextValue:
        case Kind::TextFlag:
            registry.WriteText(s.value, chosen.text);
            break;
        case Kind::ProgramList:
            StorePrograms(registry, chosen);
            break;
    }
}

void Remove(SettingsRegistry& registry, const Setting& s) {
    registry.RemoveValue(s.value);
    if (s.kind == Kind::ProgramList) registry.RemoveKeyTree(KeyPathOf(kProgramListKey).path);
}

}  // namespace

void ApplySettings(FormPort& form, SettingsRegistry& registry) {
    registry.SelectRoot(PredefinedRoot::CurrentUser);
    ForEachSettingInItsKey(registry, kApplyOpenings, [&](const Setting& s, bool keyOpen) {
        const ChosenSetting chosen = ChooseSetting(form, s);
        if (!keyOpen) {
            // A set setting fails as its write would have; a cleared one has nothing to delete, and the
            // write goes on.
            if (chosen.on) FailedToSet(s.value);
            return;
        }
        if (chosen.on) {
            Store(registry, chosen);
        } else {
            Remove(registry, s);
        }
    });
}

}  // namespace regtweak
