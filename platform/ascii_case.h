#pragma once
// Comparing a text with a name of the program's own (an option, a root, a data prefix, a value name)
// without regard to case. Those names are ASCII, and no other letter is taken for an ASCII one by the
// registry or the command line, so folding ASCII alone is enough.

#include <algorithm>
#include <string_view>

namespace regtweak {

constexpr char LowerAscii(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

constexpr bool SameAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

constexpr bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && SameAsciiNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace regtweak
