/*
 * Converts between UTF-16 and UTF-8, and writes names and bytes as printable fields that can be
 * read back. Unescape undoes Escape and FromHex undoes ToHex; both readers return nullopt for
 * malformed input. Escaping works on UTF-16 characters before the conversion to UTF-8, and reading
 * goes the opposite way. Standard input and output are switched to binary mode so that the bytes
 * pass unchanged.
 */
#include "tools/wintool/text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace wintool {

std::string ToUtf8(std::wstring_view text) {
    // The conversion call treats length 0 as an error, so empty text is answered here. Otherwise
    // one call measures and a second fills; the explicit length lets embedded zero characters
    // through and counts no terminator.
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring ToWide(std::string_view text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

namespace {

// The mask picks the low four bits, so a caller can pass a whole byte to get its second digit.
char HexDigit(unsigned value) {
    return "0123456789abcdef"[value & 0xF];
}

// -1 marks anything that is not a hex digit. Upper case is accepted although HexDigit writes lower
// case.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The characters written as a backslash and one letter, both ways.
constexpr struct {
    wchar_t raw;
    wchar_t code;
} kShortEscapes[] = {{L'\\', L'\\'}, {L'\0', L'0'}, {L'\r', L'r'}, {L'\n', L'n'}, {L'\t', L't'}};

std::string Escape(std::wstring_view text) {
    std::wstring escaped;
    for (const wchar_t c : text) {
        const auto* shortEscape = std::find_if(std::begin(kShortEscapes), std::end(kShortEscapes),
                                               [c](const auto& e) { return e.raw == c; });
        if (shortEscape != std::end(kShortEscapes)) {
            escaped += L'\\';
            escaped += shortEscape->code;
        } else if (c == L'|' || c < 0x20 || c == 0x7F) {
            // What gets here is below 0x80, so two digits hold it: '|' becomes \x7c.
            escaped += L"\\x";
            escaped += static_cast<wchar_t>(HexDigit(c >> 4));
            escaped += static_cast<wchar_t>(HexDigit(c));
        } else {
            escaped += c;
        }
    }
    return ToUtf8(escaped);
}

std::optional<std::wstring> Unescape(std::string_view text) {
    const std::wstring wide = ToWide(text);
    std::wstring out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] != L'\\') {
            out += wide[i];
            continue;
        }
        // A backslash at the very end has no code after it.
        if (++i == wide.size()) return std::nullopt;
        const wchar_t code = wide[i];
        const auto* shortEscape = std::find_if(std::begin(kShortEscapes), std::end(kShortEscapes),
                                               [code](const auto& e) { return e.code == code; });
        if (shortEscape != std::end(kShortEscapes)) {
            out += shortEscape->raw;
            continue;
        }
        if (code != L'x' || i + 2 >= wide.size()) return std::nullopt;
        // The range is checked before narrowing: U+0141 cut to a char would be 0x41 and pass for
        // the digit 'A'.
        const int high = wide[i + 1] < 0x80 ? HexValue(static_cast<char>(wide[i + 1])) : -1;
        const int low = wide[i + 2] < 0x80 ? HexValue(static_cast<char>(wide[i + 2])) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<wchar_t>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += HexDigit(b >> 4);
        out += HexDigit(b);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> FromHex(std::string_view hex) {
    // Empty text is valid and gives no bytes; an odd number of digits cannot make whole bytes.
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

void Print(std::string_view text) {
    // The initializer runs once, at the first Print, and flushes earlier output before the mode
    // changes. In text mode each \n would go out as \r\n.
    static const bool binary = [] {
        std::fflush(stdout);
        _setmode(_fileno(stdout), _O_BINARY);
        return true;
    }();
    (void)binary;
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string ReadStdin() {
    std::fflush(stdin);
    // Text mode would turn \r\n into \n and take a Ctrl-Z byte for the end of the input.
    _setmode(_fileno(stdin), _O_BINARY);
    std::string all;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) all.append(buffer, n);
    return all;
}

}  // namespace wintool
