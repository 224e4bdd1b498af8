#include "app/batch/target_state.h"

#include <array>
#include <string>

#include "app/targets/setting_change.h"
#include "platform/policy/policy_store.h"
#include "settings/apply_settings.h"
#include "settings/export_plan.h"
#include "settings/load_settings.h"
#include "settings/policy_marks.h"

namespace regtweak {

FormState LoadTargetState(Target& target) {
    RegistryStore& store = target.Open();
    StateForm form;
    std::string letters;
    LoadSettings(form, store, {}, letters);
    if (const PolicyStore* policy = target.Policy()) MarkUnstatedSettings(form, *policy);
    return form.state;
}

FormState WriteStateToTarget(Target& target, const FormState& state) {
    RegistryStore& store = target.Open();
    StateForm form;
    form.state = state;
    {
        // The writer goes on from the registry access object a loading leaves behind, as OK's does.
        StateForm scratch;
        std::string scratchLetters;
        SettingsRegistry registry = LoadSettings(scratch, store, {}, scratchLetters);
        ApplySettings(form, registry);
    }
    if (PolicyStore* policy = target.Policy()) {
        // A file is a whole state: every setting is written anew from its mark.
        std::array<bool, kCatalogue.size()> rewrite{};
        rewrite.fill(true);
        StatePolicySettings(*policy, MarksOf(form), rewrite);
    }
    const SessionSettings session = SessionSettingsOf(ChooseAllSettings(form));
    target.Commit();
    FormState written = LoadTargetState(target);
    if (target.SessionEffects()) {
        ApplyToSession(session);
        BroadcastPolicyChange();
    }
    return written;
}

}  // namespace regtweak
