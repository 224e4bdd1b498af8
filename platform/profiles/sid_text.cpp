#include "platform/profiles/sid_text.h"

#include <algorithm>

#include "platform/text/ascii_text.h"

namespace regtweak {
namespace {

bool IsDecimal(std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexAuthority(std::string_view part) {
    constexpr std::size_t kHexDigits = 12;  // a 48-bit identifier authority
    return part.size() == 2 + kHexDigits && StartsWithAsciiNoCase(part, "0x") &&
           std::all_of(part.begin() + 2, part.end(), [](char c) {
               return (c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f');
           });
}

}  // namespace

bool LooksLikeSid(std::string_view text) {
    if (!StartsWithAsciiNoCase(text, "S-1-")) return false;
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
    return StartsWithAsciiNoCase(sid, "S-1-5-21-") || StartsWithAsciiNoCase(sid, "S-1-12-1-");
}

}  // namespace regtweak
