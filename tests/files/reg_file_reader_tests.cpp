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
                      BadLine{"OtherRoot", HEADER "[HKEY_USERS\\S-1-5-18\\Software]\n", 3},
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
