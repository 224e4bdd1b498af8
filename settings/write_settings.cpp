#include "settings/write_settings.h"

#include <array>

#include "platform/policy/policy_store.h"
#include "platform/registry/settings_registry.h"
#include "settings/apply_settings.h"
#include "settings/policy_marks.h"
#include "settings/read_settings.h"

namespace regtweak {

WrittenSettings WriteSettings(Target& target, const FormPort& source, const StatedSettings& stated,
                              FormPort& reloaded, std::string& driveLetters, const PolicySnapshot* loaded) {
    RegistryStore& store = target.Open();
    const std::array<CheckMark, kCatalogue.size()> marks = MarksOf(source);
    // Nothing is written where another program changed a setting this write states anew.
    if (const PolicyStore* policy = target.Policy(); policy != nullptr && loaded != nullptr)
        RefuseChangedOnBothSides(*loaded, *policy, stated);
    WrittenSettings written;
    {
        SettingsRegistry registry(store);
        written.chosen = ApplySettings(source, registry, stated);
    }
    // A setting not stated keeps its entries as the files have them now, the program's own included.
    if (PolicyStore* policy = target.Policy())
        StatePolicySettings(*policy, marks, stated, ClearedOutsidePolicyKeys::Deleted);
    RegistryStore& committed = target.Commit();
    ReadSettings(reloaded, committed, target.Policy(), driveLetters);
    if (const PolicyStore* policy = target.Policy())
        written.overridden = OverriddenMessage(OverriddenUnsetSettings(*policy, marks, stated));
    return written;
}

}  // namespace regtweak
