#include "platform/registry/registry_name.h"

#include <algorithm>

#include "platform/text/utf.h"

namespace regtweak {
namespace {

// The registry compares names by upper-casing each UTF-16 unit.
char16_t UpperUnit(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    return c;
}

}  // namespace

char16_t FoldRegistryUnit(char16_t unit) {
    return UpperUnit(unit);
}

std::u16string FoldRegistryName(std::string_view name) {
    // Nearly every name is ASCII: folded as it is copied, with no UTF-16 copy made first.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::u16string units(name.size(), u'\0');
        std::transform(name.begin(), name.end(), units.begin(),
                       [](char c) { return UpperUnit(static_cast<char16_t>(c)); });
        return units;
    }
    std::u16string units = Utf8ToUtf16(name);
    std::transform(units.begin(), units.end(), units.begin(), UpperUnit);
    return units;
}

Status SplitRegistryPath(std::string_view path, std::vector<std::string_view>& parts) {
    parts.clear();
    if (!path.empty() && path.front() == '\\') return kBadPathname;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (Utf8ToUtf16(part).size() > kMaxKeyNameLength) return kInvalidParameter;
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return kSuccess;
}

}  // namespace regtweak
