#pragma once
// A target's state saved for the way back: a path ending in .reg gets a .reg file, any other a folder in
// the Group Policy export's layout (User\Registry.pol and Machine\Registry.pol), written by the same
// writers as the window's exports. From a policy, the .reg file leaves out what is "Не задано" and deletes
// what is "Отключено"; files already in the folder are merged into, as the window's export does.

#include <string>

#include "settings/file_into_form.h"
#include "settings/form_state.h"

namespace regtweak {

bool IsRegFilePath(const std::string& path);

// Throws std::runtime_error with the system's message when a file cannot be written, ERangeError for a
// drive-letter box OK would refuse. Returns the files that hold the state, one a line, and a line more when
// files already there were merged into.
std::string SaveState(const std::string& path, const FormState& state, TargetKind kind);

}  // namespace regtweak
