#pragma once
// How the program's messages quote a name, a path or an option: in straight double quotes.

#include <string>
#include <string_view>

namespace regtweak {

inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace regtweak
