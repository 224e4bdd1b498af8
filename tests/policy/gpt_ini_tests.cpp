// The gpt.ini update: each case is the file before, the halves written, and the file after, typed out.

#include "platform/policy/gpt_ini.h"
#include "platform/policy/gpt_ini_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace regtweak::testing {
namespace {

using namespace std::literals;

// The registry extension with the user half's tool, and with the computer half's.
#define REG_USER "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{D02B1F73-3407-48AE-BA88-E8213C6761F1}]"
#define REG_MACHINE "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{D02B1F72-3407-48AE-BA88-E8213C6761F1}]"
// Other extensions: the security settings (after the registry's GUID) and the preferences' zero GUID
// (before it).
#define SECURITY "[{827D319E-6EAC-11D2-A4EA-00C04F79F83A}{803E14A0-B4FB-11D0-A0D0-00A0C90F574B}]"
#define ZERO "[{00000000-0000-0000-0000-000000000000}{2EA1A81B-48E5-45E9-8BB7-A6E3AC170006}]"

struct GptCase {
    const char* name;
    std::string before;
    PolicyHalves changed;
    std::string after;
};

class GptIniUpdate : public ::testing::TestWithParam<GptCase> {};

TEST_P(GptIniUpdate, GivesTheFileAfter) {
    EXPECT_EQ(UpdateGptIni(GetParam().before, GetParam().changed), GetParam().after);
}

constexpr PolicyHalves kUser{true, false};
constexpr PolicyHalves kMachine{false, true};
constexpr PolicyHalves kBoth{true, true};
constexpr PolicyHalves kNeither{false, false};

// What Windows' editor leaves in a local policy that has both halves of registry settings.
const std::string kEditorFile =
    "[General]\r\n"
    "gPCFunctionalityVersion=2\r\n"
    "gPCMachineExtensionNames=" REG_MACHINE
    "\r\n"
    "Version=131075\r\n"
    "gPCUserExtensionNames=" REG_USER "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, GptIniUpdate,
    ::testing::Values(
        GptCase{"MissingFileUserHalf", "", kUser,
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=65536\r\n"
                "gPCUserExtensionNames=" REG_USER "\r\n"},
        GptCase{"MissingFileComputerHalf", "", kMachine,
                "[General]\r\ngPCFunctionalityVersion=2\r\ngPCMachineExtensionNames=" REG_MACHINE
                "\r\nVersion=1\r\n"},
        GptCase{"MissingFileBothHalves", "", kBoth,
                "[General]\r\ngPCFunctionalityVersion=2\r\ngPCMachineExtensionNames=" REG_MACHINE
                "\r\nVersion=65537\r\ngPCUserExtensionNames=" REG_USER "\r\n"},
        GptCase{"ListedAlreadyOnlyTheVersionRises", kEditorFile, kUser,
                "[General]\r\ngPCFunctionalityVersion=2\r\ngPCMachineExtensionNames=" REG_MACHINE
                "\r\nVersion=196611\r\ngPCUserExtensionNames=" REG_USER "\r\n"},
        GptCase{"ListedAlreadyBothHalves", kEditorFile, kBoth,
                "[General]\r\ngPCFunctionalityVersion=2\r\ngPCMachineExtensionNames=" REG_MACHINE
                "\r\nVersion=196612\r\ngPCUserExtensionNames=" REG_USER "\r\n"},
        GptCase{"NothingWrittenNothingChanges", "[General]\nVersion=oops\n[broken", kNeither,
                "[General]\nVersion=oops\n[broken"},
        // A bracket of its own goes between the others by GUID, and the other half's list and the
        // other lines stay as they were.
        GptCase{"OurBracketSortsBetweenOthers",
                "[General]\r\ndisplayName=Kiosk\r\ngPCUserExtensionNames=" ZERO SECURITY
                "\r\ngPCMachineExtensionNames=" SECURITY "\r\nVersion=5\r\n",
                kUser,
                "[General]\r\ndisplayName=Kiosk\r\ngPCUserExtensionNames=" ZERO REG_USER SECURITY
                "\r\ngPCMachineExtensionNames=" SECURITY
                "\r\nVersion=65541\r\ngPCFunctionalityVersion=2\r\n"},
        GptCase{"OurBracketLastAfterSmallerOnes",
                "[General]\r\nVersion=0\r\ngPCMachineExtensionNames=" ZERO "\r\n", kMachine,
                "[General]\r\nVersion=1\r\ngPCMachineExtensionNames=" ZERO REG_MACHINE
                "\r\ngPCFunctionalityVersion=2\r\n"},
        // The extension is listed with another tool: ours goes inside its bracket, in order.
        GptCase{"ToolAfterAnOlderOne",
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=65536\r\ngPCUserExtensionNames="
                "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{0F6B957E-509E-11D1-A7CC-0000F87571E3}]\r\n",
                kUser,
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=131072\r\ngPCUserExtensionNames="
                "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{0F6B957E-509E-11D1-A7CC-0000F87571E3}"
                "{D02B1F73-3407-48AE-BA88-E8213C6761F1}]\r\n"},
        GptCase{"ToolBeforeALargerOne",
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=7\r\ngPCMachineExtensionNames="
                "[{35378eac-683f-11d2-a89a-00c04fbbcfa2}{F0000000-0000-0000-0000-000000000000}]" SECURITY
                "\r\n",
                kMachine,
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=8\r\ngPCMachineExtensionNames="
                "[{35378eac-683f-11d2-a89a-00c04fbbcfa2}{D02B1F72-3407-48AE-BA88-E8213C6761F1}"
                "{F0000000-0000-0000-0000-000000000000}]" SECURITY "\r\n"},
        GptCase{"OurToolInLowerCaseIsListedAlready",
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=1\r\ngPCMachineExtensionNames="
                "[{35378eac-683f-11d2-a89a-00c04fbbcfa2}{d02b1f72-3407-48ae-ba88-e8213c6761f1}]\r\n",
                kMachine,
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=2\r\ngPCMachineExtensionNames="
                "[{35378eac-683f-11d2-a89a-00c04fbbcfa2}{d02b1f72-3407-48ae-ba88-e8213c6761f1}]\r\n"},
        // Section and key names in another case, blanks around them and around the values: each value
        // is replaced where it stands, its blanks kept; the new keys follow the section's last line.
        GptCase{
            "UnusualSpacingAndCase",
            "; made by hand\n[ general ]\n  VERSION = 65537  \ngpcuserextensionnames =  " SECURITY
            " \n\n[Other]\nVersion=9\n",
            kUser,
            "; made by hand\n[ general ]\n  VERSION = 131073  \ngpcuserextensionnames =  " REG_USER SECURITY
            " \ngPCFunctionalityVersion=2\n\n[Other]\nVersion=9\n"},
        GptCase{
            "NoGeneralSectionYet", "[Other]\nkey=value", kMachine,
            "[Other]\nkey=value\n[General]\ngPCFunctionalityVersion=2\ngPCMachineExtensionNames=" REG_MACHINE
            "\nVersion=1\n"},
        GptCase{"OnlyTheFirstGeneralCounts", "[General]\r\nVersion=2\r\n[General]\r\nVersion=100\r\n",
                kMachine,
                "[General]\r\nVersion=3\r\ngPCFunctionalityVersion=2\r\ngPCMachineExtensionNames=" REG_MACHINE
                "\r\n[General]\r\nVersion=100\r\n"},
        GptCase{"LastLineWithoutItsEnd", "[General]\r\nVersion=3", kUser,
                "[General]\r\nVersion=65539\r\ngPCFunctionalityVersion=2\r\ngPCUserExtensionNames=" REG_USER
                "\r\n"},
        GptCase{"EmptyVersionCountsAsNone", "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=\r\n", kUser,
                "[General]\r\ngPCFunctionalityVersion=2\r\nVersion=65536\r\ngPCUserExtensionNames=" REG_USER
                "\r\n"},
        // Bytes that are not ASCII (a name typed in the system's code page) pass through untouched.
        GptCase{"OtherBytesKept", "[General]\r\ndisplayName=\xCA\xE8\xEE\xF1\xEA\r\nVersion=1\r\n", kMachine,
                "[General]\r\ndisplayName=\xCA\xE8\xEE\xF1\xEA\r\nVersion=2\r\ngPCFunctionalityVersion=2\r\n"
                "gPCMachineExtensionNames=" REG_MACHINE "\r\n"}),
    [](const ::testing::TestParamInfo<GptCase>& info) { return std::string(info.param.name); });

struct WrapCase {
    const char* name;
    std::uint32_t before;
    PolicyHalves changed;
    std::uint32_t after;
};

class GptIniVersion : public ::testing::TestWithParam<WrapCase> {};

TEST_P(GptIniVersion, RisesByHalfAndAHalfThatWrapsBecomesOne) {
    const std::string before = "[General]\r\nVersion=" + std::to_string(GetParam().before) + "\r\n";
    const std::string after = UpdateGptIni(before, GetParam().changed);
    const std::string expected = "Version=" + std::to_string(GetParam().after) + "\r\n";
    EXPECT_NE(after.find(expected), std::string::npos) << after;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, GptIniVersion,
    ::testing::Values(WrapCase{"UserPlusOne", 0x00020003, kUser, 0x00030003},
                      WrapCase{"ComputerPlusOne", 0x00020003, kMachine, 0x00020004},
                      WrapCase{"UserWraps", 0xFFFF0005, kUser, 0x00010005},
                      WrapCase{"ComputerWraps", 0x0007FFFF, kMachine, 0x00070001},
                      WrapCase{"BothWrap", 0xFFFFFFFF, kBoth, 0x00010001},
                      WrapCase{"ComputerWrapsUserDoesNot", 0x0000FFFF, kBoth, 0x00010001}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::string text;
    PolicyHalves changed;
    std::size_t line;
};

class GptIniRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(GptIniRefused, NamesTheLine) {
    try {
        UpdateGptIni(GetParam().text, GetParam().changed);
        FAIL() << "updated without an error";
    } catch (const GptIniError& e) {
        EXPECT_EQ(e.line, GetParam().line);
        EXPECT_FALSE(e.reason.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GptIniRefused,
    ::testing::Values(
        RefusalCase{"Utf16", std::string("\xFF\xFE[\0G\0", 6), kUser, 1},
        RefusalCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF[General]\r\nVersion=1\r\n", kUser, 1},
        RefusalCase{"ZeroByte", std::string("[General]\r\nVersion=1\0\r\n", 23), kUser, 2},
        RefusalCase{"SectionWithoutItsBracket", "[General\r\nVersion=1\r\n", kUser, 1},
        RefusalCase{"VersionNotANumber", "[General]\r\nx=1\r\nVersion=12a\r\n", kMachine, 3},
        RefusalCase{"VersionNegative", "[General]\r\nVersion=-1\r\n", kMachine, 2},
        RefusalCase{"VersionPast32Bits", "[General]\r\nVersion=4294967296\r\n", kUser, 2},
        RefusalCase{"ListWithoutBrackets",
                    "[General]\r\ngPCUserExtensionNames={35378EAC-683F-11D2-A89A-00C04FBBCFA2}\r\n", kUser,
                    2},
        RefusalCase{"ListWithAShortGuid", "[General]\r\ngPCUserExtensionNames=[{35378EAC}]\r\n", kUser, 2},
        RefusalCase{"ListBracketNotClosed",
                    "[General]\r\ngPCMachineExtensionNames=" ZERO
                    "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}\r\n",
                    kMachine, 2},
        RefusalCase{"ListWithBlanksInside", "[General]\r\ngPCMachineExtensionNames=" ZERO " " SECURITY "\r\n",
                    kMachine, 2},
        RefusalCase{"EmptyBracket", "[General]\r\ngPCUserExtensionNames=[]\r\n", kUser, 2}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The half that was not written keeps even a list the program could not read.
TEST(GptIniUpdateAlone, TheOtherHalfsListIsNeverRead) {
    const std::string before = "[General]\r\ngPCMachineExtensionNames=garbage\r\nVersion=1\r\n";
    EXPECT_EQ(
        UpdateGptIni(before, kUser),
        "[General]\r\ngPCMachineExtensionNames=garbage\r\nVersion=65537\r\ngPCFunctionalityVersion=2\r\n"
        "gPCUserExtensionNames=" REG_USER "\r\n");
}

// The file's own bytes: UTF-16LE with its byte-order mark as Windows' profile-string functions and
// PowerShell 5 leave it, or single bytes as they stand.
using Bytes = std::vector<std::uint8_t>;

Bytes Utf16File(std::u16string_view text) {
    Bytes bytes{0xFF, 0xFE};
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

Bytes ByteFile(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes Plus(Bytes bytes, std::initializer_list<std::uint8_t> more) {
    bytes.insert(bytes.end(), more);
    return bytes;
}

#define REG_MACHINE_U u"[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{D02B1F72-3407-48AE-BA88-E8213C6761F1}]"

struct FileCase {
    const char* name;
    Bytes before;
    PolicyHalves changed;
    Bytes after;
};

class GptIniFileUpdate : public ::testing::TestWithParam<FileCase> {};

TEST_P(GptIniFileUpdate, StaysInItsEncoding) {
    EXPECT_EQ(UpdateGptIniFile(GetParam().before, GetParam().changed), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, GptIniFileUpdate,
    ::testing::Values(
        FileCase{"Utf16WithCyrillic", Utf16File(u"[General]\r\ndisplayName=Киоск\r\nVersion=1\r\n"), kMachine,
                 Utf16File(u"[General]\r\ndisplayName=Киоск\r\nVersion=2\r\ngPCFunctionalityVersion=2\r\n"
                           u"gPCMachineExtensionNames=" REG_MACHINE_U u"\r\n")},
        // A unit Windows keeps without its partner comes back as itself.
        FileCase{"Utf16LoneSurrogate", Utf16File(u"[General]\r\nx=\xD800\r\nVersion=65536\r\n"), kMachine,
                 Utf16File(u"[General]\r\nx=\xD800\r\nVersion=65537\r\ngPCFunctionalityVersion=2\r\n"
                           u"gPCMachineExtensionNames=" REG_MACHINE_U u"\r\n")},
        FileCase{"Utf16MissingLastLineEnd", Utf16File(u"[General]\nVersion=3"), kMachine,
                 Utf16File(u"[General]\nVersion=4\ngPCFunctionalityVersion="
                           u"2\ngPCMachineExtensionNames=" REG_MACHINE_U u"\n")},
        FileCase{"Utf16JustTheMark", Utf16File(u""), kMachine,
                 Utf16File(u"[General]\r\ngPCFunctionalityVersion="
                           u"2\r\ngPCMachineExtensionNames=" REG_MACHINE_U u"\r\nVersion=1\r\n")},
        FileCase{"SingleBytesAsTheyStand", ByteFile("[General]\r\ndisplayName=\xCA\r\nVersion=1\r\n"),
                 kMachine,
                 ByteFile("[General]\r\ndisplayName=\xCA\r\nVersion=2\r\ngPCFunctionalityVersion=2\r\n"
                          "gPCMachineExtensionNames=" REG_MACHINE "\r\n")},
        FileCase{"MissingFile", Bytes{}, kMachine,
                 ByteFile("[General]\r\ngPCFunctionalityVersion=2\r\ngPCMachineExtensionNames=" REG_MACHINE
                          "\r\nVersion=1\r\n")},
        FileCase{"NothingWrittenNothingRead", Plus(Utf16File(u"[Gen"), {0x41}), kNeither,
                 Plus(Utf16File(u"[Gen"), {0x41})}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

struct FileRefusalCase {
    const char* name;
    Bytes bytes;
    std::size_t line;
};

class GptIniFileRefused : public ::testing::TestWithParam<FileRefusalCase> {};

TEST_P(GptIniFileRefused, NamesTheLine) {
    try {
        UpdateGptIniFile(GetParam().bytes, kBoth);
        FAIL() << "updated without an error";
    } catch (const GptIniError& e) {
        EXPECT_EQ(e.line, GetParam().line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GptIniFileRefused,
    ::testing::Values(
        FileRefusalCase{"Utf16OfAnOddSize", Plus(Utf16File(u"[General]\r\nVersion=1\r\n"), {0x0A}), 3},
        FileRefusalCase{"Utf16WithAZeroUnit", Utf16File(u"[General]\r\nVersion=1\0\r\n"sv), 2},
        FileRefusalCase{"Utf16Damaged", Utf16File(u"[General\r\nVersion=1\r\n"), 1},
        FileRefusalCase{"Utf16BigEndian", Bytes{0xFE, 0xFF, 0, '[', 0, 'G'}, 1},
        FileRefusalCase{"Utf8ByteOrderMark", ByteFile("\xEF\xBB\xBF[General]\r\nVersion=1\r\n"), 1}),
    [](const ::testing::TestParamInfo<FileRefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak::testing
