#include "settings/policy_values.h"

#include <string>

#include "platform/policy/policy_forms.h"
#include "settings/catalogue.h"
#include "settings/export_plan.h"

namespace regtweak {

std::vector<OwnedPolicyValue> SettingsPolicyValues() {
    // The export plan of a window with every mark cleared names every value and key once, in the
    // order OK first touches them, which is the order the .reg export writes too.
    std::vector<ChosenSetting> cleared;
    for (const Setting& s : kCatalogue) {
        ChosenSetting c;
        c.setting = &s;
        cleared.push_back(c);
    }
    std::vector<OwnedPolicyValue> owned;
    for (const KeyEdit& edit : PlanExport(cleared)) {
        const KeyPath& keyPath = KeyPathOf(edit.key);
        const std::string key(keyPath.path.substr(1));  // below the root the file's folder names
        const bool stated = IsUnderPolicyKeys(key);
        if (edit.clearFirst) owned.push_back(OwnedPolicyValue{keyPath.root, key, {}, stated});
        for (const ValueEdit& value : edit.values)
            owned.push_back(OwnedPolicyValue{keyPath.root, key, value.name, stated});
    }
    return owned;
}

}  // namespace regtweak
