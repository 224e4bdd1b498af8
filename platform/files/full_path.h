#pragma once
// Paths as the file functions take them, past MAX_PATH and on shares too, and as messages name them.

#include <string>
#include <string_view>

namespace regtweak {

// GetFullPathNameW: the path against the working folder (System32, for a management agent's SYSTEM),
// with "." and ".." resolved; the path as given when the system cannot make it full.
std::string FullPathName(std::string_view path);

// The path for a W file function: full, in its \\?\ form (extended_path.h).
std::wstring Win32FilePath(std::string_view path);

}  // namespace regtweak
