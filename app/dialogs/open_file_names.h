#pragma once
// Reading the file names out of the buffer of an Explorer-style file-open dialog.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace regtweak {

// One file: its full path, ending at the first null. Several: the folder, a null, then each name
// followed by a null, and a second null at the end; fileOffset then points just past the folder's
// null. Names are joined to the folder with one backslash, in the order the dialog gave them.
std::vector<std::wstring> SplitChosenFiles(std::wstring_view buffer, WORD fileOffset);

}  // namespace regtweak
