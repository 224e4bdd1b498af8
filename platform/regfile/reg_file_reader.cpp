#include "platform/regfile/reg_file_reader.h"

#include <algorithm>
#include <cstdio>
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

// What may follow a key's "]" or a value's data on its line: nothing, or a comment.
bool IsEndOrComment(std::string_view rest) {
    rest = Trimmed(rest);
    return rest.empty() || rest.front() == ';';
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

std::size_t LineAt(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// A "Version 5.00" file in 8-bit text is UTF-8; regedit writes such a file in UTF-16 with a byte-order
// mark, so one that is not UTF-8 came from an editor that saved it in a code page (a cp1251
// "Блокнот.exe"), and reading it as UTF-8 would put replacement characters into the registry.
void RefuseInvalidUtf8(std::string_view text, bool marked) {
    const std::optional<std::size_t> bad = FirstInvalidUtf8(text);
    if (!bad) return;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[*bad]));
    throw RegFileError(LineAt(text, *bad),
                       std::string("байт ") + byte + " не из UTF-8, а файл " +
                           (marked ? "с меткой порядка байтов UTF-8" : "без метки порядка байтов") +
                           " читается только как UTF-8; сохраните его в UTF-8 или в UTF-16 (\"Юникод\")");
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
    const bool regedit4 = FirstLine(raw) == kRegedit4Header;
    if (!regedit4 || start != 0) {
        // The reader refuses a file without a header at its first line; anything else is UTF-8 or refused,
        // so that no letter of it is ever guessed.
        if (regedit4 || FirstLine(raw) == kVersion5Header) RefuseInvalidUtf8(raw, start != 0);
        return {std::string(raw), regedit4};
    }
    if (ansi) return {ansi(raw), true};
    const auto nonAscii =
        std::ranges::find_if(raw, [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    if (nonAscii != raw.end())
        throw RegFileError(LineAt(raw, static_cast<std::size_t>(nonAscii - raw.begin())),
                           "буква не из ASCII в файле REGEDIT4, а кодовая страница неизвестна");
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

    // A key's name may hold "]" itself: the first "]" that only blanks or a comment follow ends it.
    std::string_view Bracketed(std::string_view line) const {
        for (std::size_t close = line.find(']'); close != std::string_view::npos;
             close = line.find(']', close + 1)) {
            if (IsEndOrComment(line.substr(close + 1))) return line.substr(1, close - 1);
        }
        Fail("строка раздела не кончается на \"]\"");
    }

    void KeyLine(std::string_view line) {
        std::string_view inner = Bracketed(line);
        const bool deletion = !inner.empty() && inner.front() == '-';
        if (deletion) inner.remove_prefix(1);
        RegStatement key = Key(inner);
        if (deletion) {
            // The registry's roots cannot be deleted; regedit refuses it too.
            const bool rootAlone = key.key.empty() || (key.action == RegStatement::Action::OtherRoot &&
                                                       key.key.find('\\') == std::string::npos);
            if (rootAlone) Fail("корневой раздел удалить нельзя");
            if (key.action != RegStatement::Action::OtherRoot) key.action = RegStatement::Action::DeleteKey;
            statements_.push_back(std::move(key));
            current_.reset();
            return;
        }
        current_ = std::move(key);
    }

    struct RootName {
        std::string_view name;
        std::string_view abbreviation;
        std::optional<PredefinedRoot> root;  // none for the roots where no value of the program's lives
    };
    static constexpr RootName kRoots[] = {
        {"HKEY_CURRENT_USER", "HKCU", PredefinedRoot::CurrentUser},
        {"HKEY_LOCAL_MACHINE", "HKLM", PredefinedRoot::LocalMachine},
        {"HKEY_USERS", "HKU", std::nullopt},
        {"HKEY_CLASSES_ROOT", "HKCR", std::nullopt},
        {"HKEY_CURRENT_CONFIG", "HKCC", std::nullopt},
    };

    RegStatement Key(std::string_view path) const {
        const std::size_t slash = path.find('\\');
        const std::string_view rootName = path.substr(0, slash);
        const auto known = std::ranges::find_if(kRoots, [&](const RootName& r) {
            return EqualAsciiNoCase(rootName, r.name) || EqualAsciiNoCase(rootName, r.abbreviation);
        });
        if (known == std::end(kRoots))
            Fail("раздел \"" + std::string(rootName) +
                 "\": корень не HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CLASSES_ROOT или "
                 "HKEY_CURRENT_CONFIG");
        RegStatement key;
        key.place = {FilePlace::Unit::Line, line_};
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
        if (rest.find("\\\\") != std::string_view::npos || (!rest.empty() && rest.front() == '\\'))
            Fail("пустое имя раздела в пути");
        if (known->root) {
            key.root = *known->root;
            key.key = std::string(rest);
        } else {
            key.action = RegStatement::Action::OtherRoot;
            key.key = std::string(rest.empty() ? rootName : path.substr(0, slash + 1 + rest.size()));
        }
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
        const bool otherRoot = value.action == RegStatement::Action::OtherRoot;
        value.action = RegStatement::Action::SetValue;
        Data(value, rest);
        if (otherRoot) value.action = RegStatement::Action::OtherRoot;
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
        if (!rest.empty() && rest.front() == '-' && IsEndOrComment(rest.substr(1))) {
            value.action = RegStatement::Action::DeleteValue;
            return;
        }
        if (!rest.empty() && rest.front() == '"') {
            const std::string text = Quoted(rest);
            if (!IsEndOrComment(rest)) Fail("после закрывающей кавычки что-то ещё, и это не комментарий");
            value.type = kRegSz;
            value.data = Utf8ToRegistryBytes(text);
            return;
        }
        if (StartsWithAsciiNoCase(rest, "dword:")) {
            std::string_view digits = rest.substr(6);
            const std::size_t end = digits.find_first_of(" \t;");
            if (end != std::string_view::npos && IsEndOrComment(digits.substr(end)))
                digits = digits.substr(0, end);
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
            // A byte list holds no ";": one starts the line's comment.
            const std::size_t comment = rest.find(';');
            rest = Trimmed(rest.substr(0, comment));
            bool continued = false;
            if (!rest.empty() && rest.back() == '\\') {
                // Whether regedit goes on to the next line after such a comment is documented nowhere;
                // taking the bytes there could write what regedit would not.
                if (comment != std::string_view::npos)
                    Fail(
                        "комментарий после \"\\\", которым строка продолжается: перенесите его на "
                        "отдельную строку");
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
            // A comment line between the lines of a value is passed over, as regedit does.
            std::optional<std::string_view> next = NextLine();
            while (next && !Trimmed(*next).empty() && Trimmed(*next).front() == ';') next = NextLine();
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
