// The .reg reader against files typed out here: every form regedit writes or reads, each encoding, and
// each malformed line refused with its number.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regfile/reg_file_reader.h"

namespace regtweak::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Action = RegStatement::Action;

Bytes Utf8(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// UTF-16LE after a byte-order mark, as regedit writes "Version 5.00"; the text here is ASCII or Cyrillic.
Bytes Utf16WithMark(std::u16string_view text) {
    Bytes out{0xFF, 0xFE};
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

// Windows-1251 for the letters the tests use, written out independently of any converter.
std::string From1251(std::string_view ansi) {
    std::string out;
    for (const char ch : ansi) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            out += ch;
        } else if (byte >= 0xC0) {  // А..я: U+0410..U+044F
            const unsigned code = 0x410 + (byte - 0xC0);
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

Bytes Sz16(std::u16string_view text) {
    Bytes out;
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

RegStatement Set(PredefinedRoot root, std::string key, std::string name, std::uint32_t type, Bytes data,
                 std::size_t line) {
    return {Action::SetValue,
            root,
            std::move(key),
            std::move(name),
            type,
            std::move(data),
            {FilePlace::Unit::Line, line}};
}

RegStatement Statement(Action action, PredefinedRoot root, std::string key, std::string name,
                       std::size_t line) {
    return {action, root, std::move(key), std::move(name), 0, {}, {FilePlace::Unit::Line, line}};
}

constexpr auto HKCU = PredefinedRoot::CurrentUser;
constexpr auto HKLM = PredefinedRoot::LocalMachine;

TEST(RegFileReader, ReadsEveryFormRegeditWrites) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
        "\"Text\"=\"C:\\\\Program Files\\\\\\\"q\\\".exe\"\r\n"
        "\"Number\"=dword:0000002a\r\n"
        "@=\"default\"\r\n"
        "\"Bin\"=hex:01,ff,\\\r\n"
        "  0a\r\n"
        "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
        "\"Gone\"=-\r\n"
        "\r\n"
        "[-HKLM\\SYSTEM\\Old]\r\n"
        "[hkcu\\Control Panel\\Desktop\\]\r\n"
        "  \"MenuShowDelay\" = \"200\"  \r\n"
        "\"Empty\"=hex:\r\n";
    const std::vector<RegStatement> expected{
        Set(HKCU, "Software\\Test", "Text", 1, Sz16(u"C:\\Program Files\\\"q\".exe"), 5),
        Set(HKCU, "Software\\Test", "Number", 4, {0x2a, 0, 0, 0}, 6),
        Set(HKCU, "Software\\Test", "", 1, Sz16(u"default"), 7),
        Set(HKCU, "Software\\Test", "Bin", 3, {0x01, 0xff, 0x0a}, 8),
        Set(HKCU, "Software\\Test", "Multi", 7, {0x61, 0, 0, 0, 0, 0}, 10),
        Statement(Action::DeleteValue, HKCU, "Software\\Test", "Gone", 11),
        Statement(Action::DeleteKey, HKLM, "SYSTEM\\Old", "", 13),
        Set(HKCU, "Control Panel\\Desktop", "MenuShowDelay", 1, Sz16(u"200"), 15),
        Set(HKCU, "Control Panel\\Desktop", "Empty", 3, {}, 16),
    };
    EXPECT_EQ(ReadRegFile(Utf8(text)), expected);
}

RegStatement OtherRoot(std::string key, std::string name, std::uint32_t type, Bytes data, std::size_t line) {
    RegStatement statement = Set(HKCU, std::move(key), std::move(name), type, std::move(data), line);
    statement.action = Action::OtherRoot;
    return statement;
}

// What regedit takes beyond what it writes: keys of the other roots, each root's short name, comments
// after a key, after a value's data and between the lines of a continued value, and a key's name that
// holds "]".
TEST(RegFileReader, TakesWhatRegeditTakes) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_USERS\\S-1-5-18\\Software\\Vendor] ; a loaded profile's key\r\n"
        "\"a\"=dword:00000001 ; on\r\n"
        "[HKCR\\.txt]\r\n"
        "@=\"txtfile\"\r\n"
        "[-HKEY_CURRENT_CONFIG\\Software\\Old];gone\r\n"
        "[HKU\\.DEFAULT]\r\n"
        "[hkcc\\System]\r\n"
        "[HKEY_CURRENT_USER\\Software\\Test]\t; the program's test key\r\n"
        "\"Text\"=\"a;b\" ; after a string\r\n"
        "\"Number\"=dword:2a;right after the digits\r\n"
        "\"Gone\"=- ; deleted\r\n"
        "\"Bin\"=hex:01,02,\\\r\n"
        "; a comment line between the lines of a value\r\n"
        "  ;and one more, indented\r\n"
        "  03 ; after the last byte\r\n"
        "\"Name;with]\"=hex(2):41,00,00,00;x\r\n"
        "[HKCU\\Software\\a]b] ; a key whose name holds \"]\"\r\n"
        "@=-\r\n";
    const std::vector<RegStatement> expected{
        OtherRoot("HKEY_USERS\\S-1-5-18\\Software\\Vendor", "a", 4, {1, 0, 0, 0}, 4),
        OtherRoot("HKCR\\.txt", "", 1, Sz16(u"txtfile"), 6),
        OtherRoot("HKEY_CURRENT_CONFIG\\Software\\Old", "", 0, {}, 7),
        Set(HKCU, "Software\\Test", "Text", 1, Sz16(u"a;b"), 11),
        Set(HKCU, "Software\\Test", "Number", 4, {0x2a, 0, 0, 0}, 12),
        Statement(Action::DeleteValue, HKCU, "Software\\Test", "Gone", 13),
        Set(HKCU, "Software\\Test", "Bin", 3, {1, 2, 3}, 14),
        Set(HKCU, "Software\\Test", "Name;with]", 2, {0x41, 0, 0, 0}, 18),
        Statement(Action::DeleteValue, HKCU, "Software\\a]b", "", 20),
    };
    EXPECT_EQ(ReadRegFile(Utf8(text)), expected);
}

// A "Version 5.00" file in 8-bit text is UTF-8 or refused at the line of the first byte that is not,
// never read with replacement characters; with or without its byte-order mark.
TEST(RegFileReader, RefusesAVersion5FileThatIsNotUtf8AtItsLine) {
    const struct {
        const char* name;
        std::string file;
        std::size_t line;
        const char* byte;
    } cases[] = {
        // "Блокнот.exe" in Windows-1251, as an editor saving in the system's code page writes it.
        {"Cp1251",
         "Windows Registry Editor Version 5.00\r\n\r\n[HKCU\\A]\r\n\"a\"=\"x\"\r\n"
         "\"Path\"=\"\xC1\xEB\xEE\xEA\xED\xEE\xF2.exe\"\r\n",
         5, "0xC1"},
        {"Cp1251AfterMark", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKCU\\\xD2\xE5\xF1\xF2]\n",
         3, "0xD2"},
        // A surrogate's three-byte form is how no UTF-8 file spells a letter.
        {"Surrogate", "Windows Registry Editor Version 5.00\n\n[HKCU\\A]\n\"a\"=\"\xED\xA0\x80\"\n", 4,
         "0xED"},
        {"CutSequence", "Windows Registry Editor Version 5.00\n\n[HKCU\\A]\n\"\xD0\"=\"b\"\n", 4, "0xD0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadRegFile(Utf8(c.file));
            ADD_FAILURE() << "the file was read";
        } catch (const RegFileError& e) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_NE(e.reason.find(std::string("байт ") + c.byte + " не из UTF-8"), std::string::npos)
                << e.reason;
        }
    }
    // Well-formed UTF-8 with every length of sequence is read.
    const std::vector<RegStatement> read = ReadRegFile(Utf8(
        "Windows Registry Editor Version 5.00\n\n[HKCU\\A]\n\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"=-\n"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

struct EncodingCase {
    const char* name;
    Bytes file;
};

class RegFileEncodings : public ::testing::TestWithParam<EncodingCase> {};

// The same value, "Путь" = "Блокнот", in each encoding regedit writes or reads.
TEST_P(RegFileEncodings, GiveTheSameStatement) {
    const std::vector<RegStatement> read = ReadRegFile(GetParam().file, From1251);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], Set(HKLM, "Software\\Тест", "Путь", 1, Sz16(u"Блокнот"), 4));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, RegFileEncodings,
    ::testing::Values(
        EncodingCase{"Utf16WithMark",
                     Utf16WithMark(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                   u"[HKEY_LOCAL_MACHINE\\Software\\Тест]\r\n\"Путь\"=\"Блокнот\"\r\n")},
        EncodingCase{"Utf8WithMark", Utf8("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n"
                                          "[HKLM\\Software\\Тест]\n\"Путь\"=\"Блокнот\"\n")},
        EncodingCase{"Utf8", Utf8("Windows Registry Editor Version 5.00\n\n"
                                  "[HKLM\\Software\\Тест]\n\"Путь\"=\"Блокнот\"")},
        // "Тест" and "Путь" in Windows-1251; the data as hex(1): ANSI bytes, as REGEDIT4 stores them.
        EncodingCase{"Regedit4Ansi",
                     Utf8("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\\xD2\xE5\xF1\xF2]\r\n"
                          "\"\xCF\xF3\xF2\xFC\"=hex(1):c1,eb,ee,ea,ed,ee,f2,00\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadLine {
    const char* name;
    std::string file;
    std::size_t line;
};

class RegFileRefusals : public ::testing::TestWithParam<BadLine> {};

TEST_P(RegFileRefusals, NameTheLine) {
    try {
        ReadRegFile(Utf8(GetParam().file));
        FAIL() << "the file was read";
    } catch (const RegFileError& e) {
        EXPECT_EQ(e.line, GetParam().line) << e.reason;
        EXPECT_FALSE(e.reason.empty());
    }
}

#define HEADER "Windows Registry Editor Version 5.00\n\n"
#define KEY "[HKEY_CURRENT_USER\\Software\\Test]\n"

INSTANTIATE_TEST_SUITE_P(
    Malformed, RegFileRefusals,
    ::testing::Values(BadLine{"Empty", "", 1}, BadLine{"NoHeader", "[HKCU\\A]\n\"a\"=\"b\"\n", 1},
                      BadLine{"OtherHeader", "Windows Registry Editor Version 6.00\n", 1},
                      BadLine{"UnknownRoot", HEADER "[HKEY_DYN_DATA\\Config Manager]\n", 3},
                      BadLine{"OtherRootDeletion", HEADER "[-HKEY_USERS]\n", 3},
                      BadLine{"TextAfterKey", HEADER "[HKCU\\Software] x\n", 3},
                      BadLine{"TextAfterDword", HEADER KEY "\"a\"=dword:1 2\n", 4},
                      BadLine{"TextAfterDeletion", HEADER KEY "\"a\"=- x\n", 4},
                      // Whether regedit goes on after such a comment is documented nowhere.
                      BadLine{"CommentAfterContinuation", HEADER KEY "\"a\"=hex:01,\\ ; more\n  02\n", 4},
                      BadLine{"UnclosedKey", HEADER "[HKCU\\Software\n", 3},
                      BadLine{"EmptyKeyName", HEADER "[HKCU\\Software\\\\Test]\n", 3},
                      BadLine{"ValueBeforeKey", HEADER "\"a\"=\"b\"\n", 3},
                      BadLine{"RootDeletion", HEADER "[-HKEY_LOCAL_MACHINE\\]\n", 3},
                      BadLine{"ValueAfterKeyDeletion", HEADER "[-HKCU\\Software]\n\"a\"=\"b\"\n", 4},
                      BadLine{"UnquotedName", HEADER KEY "a=\"b\"\n", 4},
                      BadLine{"NoEquals", HEADER KEY "\"a\" \"b\"\n", 4},
                      BadLine{"UnclosedString", HEADER KEY "\"a\"=\"b\n", 4},
                      BadLine{"UnknownEscape", HEADER KEY "\"a\"=\"b\\n\"\n", 4},
                      BadLine{"TextAfterString", HEADER KEY "\"a\"=\"b\" c\n", 4},
                      BadLine{"DwordTooLong", HEADER KEY "\"a\"=dword:000000001\n", 4},
                      BadLine{"DwordNotHex", HEADER KEY "\"a\"=dword:0000000g\n", 4},
                      BadLine{"DwordEmpty", HEADER KEY "\"a\"=dword:\n", 4},
                      BadLine{"BadHexByte", HEADER KEY "\"a\"=hex:01,2g\n", 4},
                      BadLine{"HexByteTooLong", HEADER KEY "\"a\"=hex:123\n", 4},
                      BadLine{"BadHexType", HEADER KEY "\"a\"=hex(z):01\n", 4},
                      BadLine{"TrailingComma", HEADER KEY "\"a\"=hex:01,\n", 4},
                      BadLine{"BadContinuation", HEADER KEY "\"b\"=dword:1\n\"a\"=hex:01,\\\n  02,zz\n", 6},
                      BadLine{"ContinuationAtEnd", HEADER KEY "\"a\"=hex:01,\\\n", 4},
                      BadLine{"UnknownData", HEADER KEY "\"a\"=qword:1\n", 4},
                      BadLine{"Regedit4NonAsciiWithoutCodePage", "REGEDIT4\n\n" KEY "\"a\"=\"\xE0\"\n", 4},
                      BadLine{"BigEndianUtf16", std::string("\xFE\xFF\0W", 4), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegFileReader, ReadsUtf16WithOddLengthAsRefused) {
    Bytes file = Utf16WithMark(u"Windows Registry Editor Version 5.00\r\n");
    file.push_back(0x41);
    EXPECT_THROW(ReadRegFile(file), RegFileError);
}

}  // namespace
}  // namespace regtweak::testing
