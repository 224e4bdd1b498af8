#include "platform/profiles/sid_text.h"

#include <algorithm>

namespace regtweak {
namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsDecimal(std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexAuthority(std::string_view part) {
    constexpr std::size_t kHexDigits = 12;  // a 48-bit identifier authority
    return part.size() == 2 + kHexDigits && StartsWithNoCase(part, "0x") &&
           std::all_of(part.begin() + 2, part.end(), [](char c) {
               return (c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f');
           });
}

}  // namespace

bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool LooksLikeSid(std::string_view text) {
    if (!StartsWithNoCase(text, "S-1-")) return false;
    std::string_view rest = text.substr(4);
    bool authority = true;
    for (;;) {
        const std::size_t dash = rest.find('-');
        const std::string_view part = rest.substr(0, dash);
        if (!(IsDecimal(part) || (authority && IsHexAuthority(part)))) return false;
        if (dash == std::string_view::npos) return true;
        rest = rest.substr(dash + 1);
        authority = false;
    }
}

bool IsPeoplesSid(std::string_view sid) {
    return StartsWithNoCase(sid, "S-1-5-21-") || StartsWithNoCase(sid, "S-1-12-1-");
}

}  // namespace regtweak
