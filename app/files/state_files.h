#pragma once
// The one writer of each kind of saved file, for the window's two exports and the command line's /save:
// the same state gives the same bytes whoever asks.

#include <span>
#include <string>
#include <vector>

#include "settings/chosen_setting.h"

namespace regtweak {

struct WrittenStateFiles {
    std::vector<std::string> files;       // the files that hold the state now, paths as given
    std::vector<std::string> mergedInto;  // of those, the ones that were there and kept their other entries
};

// A .reg file ("Windows Registry Editor Version 5.00"), replacing any file at path whole. Throws
// std::runtime_error with the system's message; an earlier file then stays as it was.
WrittenStateFiles WriteRegFile(const std::string& path, std::span<const ChosenSetting> chosen);

// User\Registry.pol and Machine\Registry.pol in the folder of a Group Policy object, the folder and its
// two subfolders made when missing. Files already there (a copy of a policy object's folder) are merged
// into as OK merges into a local policy: other programs' entries stay byte for byte, and a file that
// would not change is not written. Both files are read whole first: one that is not a policy file throws
// std::runtime_error naming it and the byte where reading stopped, and neither is written.
WrittenStateFiles WritePolicyFolder(const std::string& folder, std::span<const ChosenSetting> chosen);

}  // namespace regtweak
