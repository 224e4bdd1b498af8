#pragma once
// A full path in the form the W file functions take past MAX_PATH: "C:\..." as "\\?\C:\...",
// "\\server\share\..." as "\\?\UNC\server\share\...". The system hands such a path to the file system as
// it is, so it must already be full, with backslashes and no "." or ".." (GetFullPathNameW makes it so).

#include <string>
#include <string_view>

namespace regtweak {

inline std::string ExtendedLengthPath(std::string_view fullPath) {
    const auto drive = [&] {
        return fullPath.size() >= 3 && fullPath[1] == ':' && fullPath[2] == '\\' &&
               ((fullPath[0] >= 'A' && fullPath[0] <= 'Z') || (fullPath[0] >= 'a' && fullPath[0] <= 'z'));
    };
    if (fullPath.starts_with("\\\\?\\") || fullPath.starts_with("\\\\.\\")) return std::string(fullPath);
    if (fullPath.starts_with("\\\\")) return "\\\\?\\UNC\\" + std::string(fullPath.substr(2));
    if (drive()) return "\\\\?\\" + std::string(fullPath);
    // Relative, or a form the system resolves itself: left as it is.
    return std::string(fullPath);
}

}  // namespace regtweak
