#pragma once
// Text at the Windows boundary: the W functions take and give UTF-16 in wchar_t, the program keeps
// UTF-8. Every conversion goes through utf.h, so ill-formed text reads as U+FFFD everywhere alike.

#include <string>
#include <string_view>

#include "platform/text/utf.h"

namespace regtweak {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W functions take UTF-16 units");

inline std::wstring Widen(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

inline std::string Narrow(std::wstring_view text) {
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace regtweak
