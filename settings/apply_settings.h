#pragma once
// Writes what the window shows into the registry: every setting in catalogue order, its value stored
// when the mark is set and deleted when it is clear.

#include <span>
#include <vector>

#include "platform/registry/settings_registry.h"
#include "settings/chosen_setting.h"
#include "settings/form_port.h"
#include "settings/stated_settings.h"

namespace regtweak {

// Writes the stated settings (all of them unless told otherwise) and touches nothing of the others.
// Stops at the first failure and rolls nothing back: the settings before it stay written, the failing
// one and those after it are untouched. Throws ERegistryException ("Failed to set data for '%s'",
// also for a set setting whose key cannot be opened) or ERangeError for a non-letter among the drive
// letters. Returns the stated settings as written, in catalogue order.
std::vector<ChosenSetting> ApplySettings(const FormPort& form, SettingsRegistry& registry,
                                         const StatedSettings& stated = AllSettings());

// The same write for settings chosen beforehand (ChooseAllSettings), as the exports have them. Throws
// std::invalid_argument when a setting of the catalogue has no ChosenSetting.
void ApplyChosenSettings(std::span<const ChosenSetting> chosen, SettingsRegistry& registry);

}  // namespace regtweak
