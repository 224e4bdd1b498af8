#include "app/batch/target_state.h"

#include <string>

#include "app/targets/setting_change.h"
#include "settings/read_settings.h"
#include "settings/write_settings.h"

namespace regtweak {

FormState LoadTargetState(Target& target) {
    return ReadState(target);
}

TargetWritten WriteStateToTarget(Target& target, const FormState& state, const StatedSettings& stated) {
    StateForm source;
    source.state = state;
    // Read back from nothing, so that a setting the target will not give back shows as a difference.
    StateForm reloaded;
    std::string driveLetters;
    const WrittenSettings written = WriteSettings(target, source, stated, reloaded, driveLetters);
    if (target.SessionEffects()) TellSession(written.chosen);
    return {reloaded.state, written.overridden};
}

}  // namespace regtweak
