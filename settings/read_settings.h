#pragma once
// The one read: what the window shows of a target. Loading reads every setting; on a local policy the
// settings its files say nothing about then show the third state ("Не задано"). The window's loading, its
// reload after OK, the runs without a window and the other policies' layers all read this way.

#include <string>

#include "platform/registry/registry_store.h"
#include "settings/form_port.h"
#include "settings/form_state.h"
#include "settings/target.h"

namespace regtweak {

class PolicyStore;

// form starts as what it showed before: a setting that cannot be read keeps it. policy is the store's
// policy half when the store is a local policy's, else null. driveLetters receives NoDrives' letters in
// the order they were found.
void ReadSettings(FormPort& form, RegistryStore& store, const PolicyStore* policy, std::string& driveLetters);

// What the window would show after loading the target, from a window as it starts. Opens the target and
// leaves it open for the caller to close.
FormState ReadState(Target& target);

}  // namespace regtweak
