#pragma once
// A saved file read from disk and put into a form: a .reg file, a Registry.pol (with the other half of a
// folder laid out as the Group Policy export writes it), or such a folder itself.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "settings/file_into_form.h"
#include "settings/form_port.h"

namespace regtweak {

// A file that cannot be read or taken, with the Russian message naming it and where it went wrong.
class SavedFileRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SavedFileLoad {
    std::size_t passedOver = 0;
    std::string files;  // the file or files read, one a line
};

// form starts cleared, as the window starts; nothing of it changes when the file is refused.
SavedFileLoad LoadSavedFile(const std::string& path, TargetKind kind, FormPort& form);

}  // namespace regtweak
