#pragma once
// Text at the tool's edges: UTF-16 from Windows, UTF-8 on stdout, and one escaping rule for fields of
// the '|'-separated lines so that any name or text fits on one line and reads back exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wintool {

std::string ToUtf8(std::wstring_view text);
std::wstring ToWide(std::string_view text);

// '\' -> "\\", NUL -> "\0", CR -> "\r", LF -> "\n", TAB -> "\t", '|' and other control characters
// -> "\xNN". Unescape is its exact inverse and rejects anything else after a backslash.
std::string Escape(std::wstring_view text);
std::optional<std::wstring> Unescape(std::string_view text);

std::string ToHex(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view hex);

// Writes bytes to stdout as they are: no CRLF translation.
void Print(std::string_view text);
// All of stdin, as its bytes: no CRLF translation.
std::string ReadStdin();

}  // namespace wintool
