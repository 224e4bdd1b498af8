#pragma once
// How the messages about users name what was given: in straight double quotes, as typed.

#include <string>
#include <string_view>

namespace regtweak {

inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace regtweak
