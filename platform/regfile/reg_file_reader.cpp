#include "platform/regfile/reg_file_reader.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/text/ascii_text.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRegedit4Header = "REGEDIT4";

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The file as UTF-8 text, whatever it was written in.
struct DecodedText {
    std::string text;
    bool ansiData = false;  // a REGEDIT4 file: hex string data are ANSI bytes, not UTF-16
};

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) throw RegFileError(1, "файл в UTF-16 с нечётным числом байтов");
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return Utf16ToUtf8(units);
}

std::string_view FirstLine(std::string_view text) {
    return Trimmed(text.substr(0, text.find('\n')));
}

DecodedText Decode(std::span<const std::uint8_t> bytes, const AnsiDecoder& ansi) {
    if (bytes.empty()) throw RegFileError(1, "файл пуст");
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::string text = Utf16LeToUtf8(bytes.subspan(2));
        const bool regedit4 = FirstLine(text) == kRegedit4Header;
        return {std::move(text), regedit4};
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        throw RegFileError(1, "файл в UTF-16 с обратным порядком байтов; regedit пишет UTF-16LE");
    std::size_t start = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start);
    if (FirstLine(raw) != kRegedit4Header || start != 0)
        return {std::string(raw), FirstLine(raw) == kRegedit4Header};
    if (ansi) return {ansi(raw), true};
    const auto nonAscii =
        std::ranges::find_if(raw, [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    if (nonAscii != raw.end()) {
        const auto line = 1 + std::count(raw.begin(), nonAscii, '\n');
        throw RegFileError(static_cast<std::size_t>(line),
                           "буква не из ASCII в файле REGEDIT4, а кодовая страница неизвестна");
    }
    return {std::string(raw), true};
}

class Reader {
public:
    Reader(std::string_view text, bool ansiData, const AnsiDecoder& ansi)
        : text_(text), ansiData_(ansiData), ansi_(ansi) {}

    std::vector<RegStatement> Read() {
        const std::optional<std::string_view> header = NextLine();
        if (!header || (Trimmed(*header) != kVersion5Header && Trimmed(*header) != kRegedit4Header))
            throw RegFileError(1, "нет заголовка \"Windows Registry Editor Version 5.00\" или \"REGEDIT4\"");
        while (const std::optional<std::string_view> raw = NextLine()) {
            const std::string_view line = Trimmed(*raw);
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[') {
                KeyLine(line);
            } else {
                ValueLine(line);
            }
        }
        return std::move(statements_);
    }

private:
    std::optional<std::string_view> NextLine() {
        if (at_ > text_.size() || (at_ == text_.size() && line_ > 0)) return std::nullopt;
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        const std::string_view line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++line_;
        return line;
    }

    [[noreturn]] void Fail(std::string reason) const { throw RegFileError(line_, std::move(reason)); }

    void KeyLine(std::string_view line) {
        if (line.back() != ']') Fail("строка раздела не кончается на \"]\"");
        std::string_view inner = line.substr(1, line.size() - 2);
        const bool deletion = !inner.empty() && inner.front() == '-';
        if (deletion) inner.remove_prefix(1);
        RegStatement key = Key(inner);
        if (deletion) {
            // The registry's roots cannot be deleted; regedit refuses it too.
            if (key.key.empty()) Fail("корневой раздел удалить нельзя");
            key.action = RegStatement::Action::DeleteKey;
            statements_.push_back(std::move(key));
            current_.reset();
            return;
        }
        current_ = std::move(key);
    }

    RegStatement Key(std::string_view path) const {
        const std::size_t slash = path.find('\\');
        const std::string_view rootName = path.substr(0, slash);
        RegStatement key;
        key.place = {FilePlace::Unit::Line, line_};
        if (EqualAsciiNoCase(rootName, "HKEY_CURRENT_USER") || EqualAsciiNoCase(rootName, "HKCU")) {
            key.root = PredefinedRoot::CurrentUser;
        } else if (EqualAsciiNoCase(rootName, "HKEY_LOCAL_MACHINE") || EqualAsciiNoCase(rootName, "HKLM")) {
            key.root = PredefinedRoot::LocalMachine;
        } else {
            Fail("раздел \"" + std::string(rootName) +
                 "\": программа читает только HKEY_CURRENT_USER и HKEY_LOCAL_MACHINE");
        }
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
        if (rest.find("\\\\") != std::string_view::npos || (!rest.empty() && rest.front() == '\\'))
            Fail("пустое имя раздела в пути");
        key.key = std::string(rest);
        return key;
    }

    void ValueLine(std::string_view line) {
        if (!current_) Fail("значение вне раздела: перед ним нет строки [раздел]");
        RegStatement value = *current_;
        value.place = {FilePlace::Unit::Line, line_};
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (rest.front() == '"') {
            value.name = Quoted(rest);
        } else {
            Fail("имя значения не в кавычках и не \"@\"");
        }
        rest = Trimmed(rest);
        if (rest.empty() || rest.front() != '=') Fail("после имени значения нет \"=\"");
        rest = Trimmed(rest.substr(1));
        Data(value, rest);
        statements_.push_back(std::move(value));
    }

    // Reads a quoted string from the start of rest and leaves rest after its closing quote.
    std::string Quoted(std::string_view& rest) const {
        std::string out;
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] != '\\') {
                out += rest[i];
                continue;
            }
            if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
                Fail("в строке в кавычках \"\\\" стоит не перед \"\\\" или \"\"\"");
            out += rest[++i];
        }
        if (i >= rest.size()) Fail("нет закрывающей кавычки");
        rest.remove_prefix(i + 1);
        return out;
    }

    void Data(RegStatement& value, std::string_view rest) {
        if (rest == "-") {
            value.action = RegStatement::Action::DeleteValue;
            return;
        }
        if (!rest.empty() && rest.front() == '"') {
            const std::string text = Quoted(rest);
            if (!Trimmed(rest).empty()) Fail("после закрывающей кавычки что-то ещё");
            value.type = kRegSz;
            value.data = Utf8ToRegistryBytes(text);
            return;
        }
        if (StartsWithAsciiNoCase(rest, "dword:")) {
            const std::string_view digits = rest.substr(6);
            if (digits.empty() || digits.size() > 8 ||
                !std::ranges::all_of(digits, [](char ch) { return HexDigit(ch) >= 0; }))
                Fail("после \"dword:\" должно быть от одной до восьми шестнадцатеричных цифр");
            std::uint32_t number = 0;
            for (const char ch : digits) number = number * 16 + static_cast<std::uint32_t>(HexDigit(ch));
            value.type = kRegDword;
            value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                          static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
            return;
        }
        if (StartsWithAsciiNoCase(rest, "hex:")) {
            value.type = kRegBinary;
            rest.remove_prefix(4);
        } else if (StartsWithAsciiNoCase(rest, "hex(")) {
            const std::size_t close = rest.find("):");
            const std::string_view digits =
                close == std::string_view::npos ? std::string_view{} : rest.substr(4, close - 4);
            if (digits.empty() || digits.size() > 8 ||
                !std::ranges::all_of(digits, [](char ch) { return HexDigit(ch) >= 0; }))
                Fail("тип в \"hex(...):\" не шестнадцатеричное число");
            value.type = 0;
            for (const char ch : digits)
                value.type = value.type * 16 + static_cast<std::uint32_t>(HexDigit(ch));
            rest.remove_prefix(close + 2);
        } else {
            Fail("данные не в кавычках и не \"dword:\", \"hex:\", \"hex(...):\" или \"-\"");
        }
        value.data = HexBytes(rest);
        if (ansiData_ && (value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz))
            value.data = AnsiStringData(value.data);
    }

    // The byte list, following "\" at a line's end onto the next line.
    std::vector<std::uint8_t> HexBytes(std::string_view rest) {
        std::vector<std::uint8_t> bytes;
        for (;;) {
            rest = Trimmed(rest);
            bool continued = false;
            if (!rest.empty() && rest.back() == '\\') {
                continued = true;
                rest.remove_suffix(1);
                rest = Trimmed(rest);
            }
            while (!rest.empty()) {
                std::size_t comma = rest.find(',');
                const std::string_view item = Trimmed(rest.substr(0, comma));
                if (item.empty() || item.size() > 2 || HexDigit(item[0]) < 0 ||
                    (item.size() == 2 && HexDigit(item[1]) < 0)) {
                    if (item.empty() && comma == std::string_view::npos) break;
                    Fail("в списке байтов \"" + std::string(item) + "\" не шестнадцатеричный байт");
                }
                int byte = 0;
                for (const char ch : item) byte = byte * 16 + HexDigit(ch);
                bytes.push_back(static_cast<std::uint8_t>(byte));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
                // A comma may end a line before its continuation.
                if (Trimmed(rest).empty() && continued) break;
                if (Trimmed(rest).empty()) Fail("список байтов кончается запятой");
            }
            if (!continued) return bytes;
            const std::optional<std::string_view> next = NextLine();
            if (!next) Fail("файл кончается после \"\\\", а продолжения нет");
            rest = *next;
        }
    }

    // REGEDIT4 keeps string data in the ANSI code page; the registry keeps them in UTF-16LE.
    std::vector<std::uint8_t> AnsiStringData(const std::vector<std::uint8_t>& bytes) const {
        const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::string text;
        if (ansi_) {
            text = ansi_(raw);
        } else {
            if (std::ranges::any_of(raw, [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
                Fail("байт не из ASCII в строке REGEDIT4, а кодовая страница неизвестна");
            text = std::string(raw);
        }
        const std::u16string units = Utf8ToUtf16(text);
        std::vector<std::uint8_t> out;
        out.reserve(units.size() * 2);
        for (const char16_t unit : units) {
            out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return out;
    }

    std::string_view text_;
    bool ansiData_;
    const AnsiDecoder& ansi_;
    std::size_t at_ = 0;
    std::size_t line_ = 0;
    std::optional<RegStatement> current_;
    std::vector<RegStatement> statements_;
};

}  // namespace

RegFileError::RegFileError(std::size_t line, std::string reason)
    : std::runtime_error("строка " + std::to_string(line) + ": " + reason),
      line(line),
      reason(std::move(reason)) {}

std::vector<RegStatement> ReadRegFile(std::span<const std::uint8_t> bytes, const AnsiDecoder& ansi) {
    const DecodedText decoded = Decode(bytes, ansi);
    return Reader(decoded.text, decoded.ansiData, ansi).Read();
}

}  // namespace regtweak
