#pragma once
// Paths as text, the way Windows reads them: names separated by backslashes (a forward slash counts too).

#include <string>
#include <string_view>
#include <vector>

namespace regtweak {

// folder, a backslash unless it ends in one already, then name.
inline std::string JoinedPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + std::string(name);
}

// The folder a path names its file in; empty for a bare name.
inline std::string ParentOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The last name of a path.
inline std::string LastNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Paths one a line, as the messages list the files they name.
inline std::string PathLines(const std::vector<std::string>& paths) {
    std::string lines;
    for (const std::string& path : paths) lines += (lines.empty() ? "" : "\n") + path;
    return lines;
}

}  // namespace regtweak
