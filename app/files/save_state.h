#pragma once
// A target's state saved for the way back: a path ending in .reg gets a .reg file, any other a folder in
// the Group Policy export's layout (User\Registry.pol and Machine\Registry.pol). From a policy, the
// .reg file leaves out what is "Не задано" and deletes what is "Отключено".

#include <string>

#include "settings/file_into_form.h"
#include "settings/form_state.h"

namespace regtweak {

bool IsRegFilePath(const std::string& path);

// Throws std::runtime_error with the system's message when a file cannot be written, ERangeError for a
// drive-letter box OK would refuse. Returns the files written, one a line.
std::string SaveState(const std::string& path, const FormState& state, TargetKind kind);

}  // namespace regtweak
