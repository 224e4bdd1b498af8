#pragma once
// Folders on disk, for the files the program writes into folders it may have to make.

#include <string_view>

namespace regtweak {

// Whether path (UTF-8) names an existing folder.
bool IsFolder(std::string_view path);

// Makes the folder at path unless it exists; its parent must exist. Throws std::runtime_error with a
// message naming the folder and the system's reason.
void MakeFolder(std::string_view path);

}  // namespace regtweak
