#include "app/batch/target_state.h"

#include <array>
#include <string>

#include "app/batch/policy_marks_stand_in.h"
#include "app/setting_change.h"
#include "platform/policy/policy_store.h"
#include "settings/apply_settings.h"
#include "settings/export_plan.h"
#include "settings/load_settings.h"

namespace regtweak {
namespace {

FormState StateOfStore(RegistryStore& store) {
    StateForm form;
    std::string letters;
    LoadSettings(form, store, {}, letters);
    if (const auto* policy = dynamic_cast<const PolicyStore*>(&store)) MarkUnstatedSettings(form, *policy);
    return form.state;
}

}  // namespace

FormState LoadTargetState(Target& target) {
    return StateOfStore(target.Open());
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
    if (auto* policy = dynamic_cast<PolicyStore*>(&store)) {
        // A file is a whole state: every setting is written anew from its mark.
        std::array<bool, kCatalogue.size()> rewrite{};
        rewrite.fill(true);
        StatePolicySettings(*policy, form, rewrite);
    }
    const SessionSettings session = SessionSettingsOf(ChooseAllSettings(form));
    FormState written = StateOfStore(target.Commit());
    if (target.SessionEffects()) {
        ApplyToSession(session);
        BroadcastPolicyChange();
    }
    return written;
}

}  // namespace regtweak
