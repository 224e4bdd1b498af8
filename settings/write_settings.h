#pragma once
// The one write: OK in the window, a file applied or restored without one. The stated settings are
// written into the target's store from the form, a local policy's files state them as their marks say and
// keep every other entry as the files have it now, the target commits, and the form is loaded again with
// what the target holds afterwards.

#include <string>
#include <vector>

#include "settings/chosen_setting.h"
#include "settings/form_port.h"
#include "settings/policy_marks.h"
#include "settings/stated_settings.h"
#include "settings/target.h"

namespace regtweak {

// Opens the target (an open one stays open) and leaves it open for the caller to close. Each stated
// setting is chosen from source once, as the write reaches it, so a bad drive-letter box stops the write
// exactly there: the settings before it stay written and nothing is committed. Throws what the write, the
// policy's statements or the commit throw. reloaded then shows the target as a loading does (ReadSettings: a
// setting that cannot be read keeps what reloaded showed), and driveLetters receives NoDrives' letters as
// found; it may be source itself, which is read no more once the reload begins.
struct WrittenSettings {
    std::vector<ChosenSetting> chosen;  // the stated settings as written, in catalogue order
    // On a policy: the settings made "Не задано" that another program's entry still decides, in the words
    // the success message adds (OverriddenMessage); empty when there are none.
    std::string overridden;
};

// loaded, for a policy the window loaded earlier: what its files said then. A setting stated anew whose
// entries another program changed since refuses the whole write before anything is written.
WrittenSettings WriteSettings(Target& target, const FormPort& source, const StatedSettings& stated,
                              FormPort& reloaded, std::string& driveLetters,
                              const PolicySnapshot* loaded = nullptr);

}  // namespace regtweak
