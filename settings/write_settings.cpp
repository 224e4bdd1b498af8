#include "settings/write_settings.h"

#include <array>

#include "platform/policy/policy_store.h"
#include "platform/registry/settings_registry.h"
#include "settings/apply_settings.h"
#include "settings/policy_marks.h"
#include "settings/read_settings.h"

namespace regtweak {

std::vector<ChosenSetting> WriteSettings(Target& target, const FormPort& source, const StatedSettings& stated,
                                         FormPort& reloaded, std::string& driveLetters) {
    RegistryStore& store = target.Open();
    std::vector<ChosenSetting> written;
    {
        SettingsRegistry registry(store);
        written = ApplySettings(source, registry, stated);
    }
    if (PolicyStore* policy = target.Policy()) {
        // A setting not stated keeps its entries as the files have them now, the program's own included.
        std::array<CheckMark, kCatalogue.size()> marks{};
        for (const ChosenSetting& c : written)
            marks[CatalogueIndexOf(c.setting->list, c.setting->index)] = c.mark;
        StatePolicySettings(*policy, marks, stated);
    }
    RegistryStore& committed = target.Commit();
    ReadSettings(reloaded, committed, target.Policy(), driveLetters);
    return written;
}

}  // namespace regtweak
