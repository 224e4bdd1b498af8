#pragma once
// A saved file read from disk and put into a form: a .reg file, a Registry.pol (with the other half of a
// folder laid out as the Group Policy export writes it), or such a folder itself.

#include <cstddef>
#include <cstdint>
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

// The largest file the program reads: a classroom's .reg file or a policy's Registry.pol is a few
// kilobytes, and a larger one is refused before any of it is read.
inline constexpr std::uint64_t kLargestSavedFile = std::uint64_t{64} << 20;

struct SavedFileLoad : FileIntoForm {
    std::string files;  // the file or files read, one a line
};

// form holds what the file is put onto under rule (file_into_form.h); nothing of it changes when the file
// is refused. A file that states none of the settings is no refusal here: done.StatesNone() says so, and
// the caller refuses it.
SavedFileLoad LoadSavedFile(const std::string& path, TargetKind kind, FormPort& form,
                            FileRule rule = FileRule::WholeState);

}  // namespace regtweak
