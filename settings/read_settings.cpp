#include "settings/read_settings.h"

#include "platform/policy/policy_store.h"
#include "settings/load_settings.h"
#include "settings/policy_marks.h"

namespace regtweak {

void ReadSettings(FormPort& form, RegistryStore& store, const PolicyStore* policy,
                  std::string& driveLetters) {
    // The registry access object closes its keys here, before the caller may let go of the target's root.
    LoadSettings(form, store, {}, driveLetters);
    if (policy != nullptr) MarkUnstatedSettings(form, *policy);
}

FormState ReadState(Target& target) {
    RegistryStore& store = target.Open();
    StateForm form;
    std::string driveLetters;
    ReadSettings(form, store, target.Policy(), driveLetters);
    return form.state;
}

}  // namespace regtweak
