#pragma once
// Texts compared without regard to case in ASCII only: option names, SIDs, the program's own value and
// key names and prefixes. Every other letter compares as it is, whatever the system's locale.

#include <algorithm>
#include <string_view>

namespace regtweak {

template <typename Char>
constexpr Char LowerAscii(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr bool EqualAsciiNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](Char x, Char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The overloads let strings and literals of either width be passed as they are.
constexpr bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
    return EqualAsciiNoCase<char>(a, b);
}
constexpr bool EqualAsciiNoCase(std::wstring_view a, std::wstring_view b) {
    return EqualAsciiNoCase<wchar_t>(a, b);
}

constexpr bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualAsciiNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace regtweak
