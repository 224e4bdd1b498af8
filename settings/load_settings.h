#pragma once
// Makes the window show what the registry holds: the check marks, the value boxes, the allowed-programs
// list and the user's name in the group caption.

#include <string>
#include <string_view>

#include "platform/registry/registry_store.h"
#include "platform/registry/settings_registry.h"
#include "settings/form_port.h"

namespace regtweak {

// GroupBox1's caption for a user: "Для пользователя "<name>"".
std::string UserCaption(std::string_view userName);

// Never throws for a setting: each one is read in a guard of its own, and one that fails keeps what
// the window showed. driveLetters receives the letters of "NoDrives" in the order they were found.
// Returns the registry access object the writer goes on with, left in HKEY_LOCAL_MACHINE.
SettingsRegistry LoadSettings(FormPort& form, RegistryStore& store, std::string_view userName,
                              std::string& driveLetters);

// Appends the allowed-programs key's text values to form's list, whatever the switch says; an entry that
// is not text is skipped.
void LoadProgramList(FormPort& form, RegistryStore& store);

}  // namespace regtweak
