// A domain policy's version and extension lists as OK changes them: each case is what was loaded, the
// halves changed, and what is written, typed out.

#include "platform/policy/domain_policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/policy/gpt_ini_file.h"

namespace regtweak::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

constexpr PolicyHalves kUser{true, false};
constexpr PolicyHalves kMachine{false, true};
constexpr PolicyHalves kBoth{true, true};
constexpr PolicyHalves kNeither{false, false};

struct VersionCase {
    const char* name;
    std::uint32_t directory;
    std::uint32_t file;
    PolicyHalves changed;
    std::uint32_t raised;
};

class DomainVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DomainVersion, RaisesEachChangedHalfFromTheLargerCount) {
    EXPECT_EQ(RaisedDomainVersion(GetParam().directory, GetParam().file, GetParam().changed),
              GetParam().raised);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, DomainVersion,
    ::testing::Values(VersionCase{"FreshUserHalf", 0, 0, kUser, 0x00010000},
                      VersionCase{"FreshComputerHalf", 0, 0, kMachine, 0x00000001},
                      VersionCase{"FreshBothHalves", 0, 0, kBoth, 0x00010001},
                      VersionCase{"EqualUserHalf", 0x00030007, 0x00030007, kUser, 0x00040007},
                      // Another editor's change reached the directory only: its count is not taken back.
                      VersionCase{"DirectoryAhead", 0x00050002, 0x00030002, kUser, 0x00060002},
                      VersionCase{"GptIniAhead", 0x00010001, 0x00010009, kMachine, 0x0001000A},
                      // Each half on its own: the user half from the directory, the computer half from
                      // the file.
                      VersionCase{"EachHalfItsOwnLarger", 0x00090001, 0x00020004, kBoth, 0x000A0005},
                      // A half at 65535 wraps to 1, never to 0, and the other half stays.
                      VersionCase{"UserHalfAtTheTop", 0xFFFF0003, 0xFFFF0003, kUser, 0x00010003},
                      VersionCase{"ComputerHalfAtTheTop", 0x0002FFFF, 0x0002FFFF, kMachine, 0x00020001},
                      VersionCase{"NeitherChangedTheTwoAgreeAfterwards", 0x00010005, 0x00030002, kNeither,
                                  0x00030005}),
    [](const auto& info) { return info.param.name; });

#define REG_EXT "{35378EAC-683F-11D2-A89A-00C04FBBCFA2}"
#define USER_TOOL "{0F6B957E-509E-11D1-A7CC-0000F87571E3}"
#define MACHINE_TOOL "{0F6B957D-509E-11D1-A7CC-0000F87571E3}"
// Extensions Samba lists in its Default Domain Policy: folder redirection (before the registry's GUID by
// the sort) and security settings (after it).
#define FOLDERS "[{3060E8D0-7020-11D2-842D-00C04FA372D4}{3060E8CE-7020-11D2-842D-00C04FA372D4}]"
#define SECURITY "[{827D319E-6EAC-11D2-A4EA-00C04F79F83A}{803E14A0-B4FB-11D0-A0D0-00A0C90F574B}]"
#define OTHER_TOOL "{0AAAAAAA-0000-0000-0000-000000000000}"

struct PlanCase {
    const char* name;
    DirectoryPolicy loaded;
    std::optional<std::string> gptIni;
    PolicyHalves changed;
    PolicyHalves holds;
    std::string gptIniAfter;
    DirectoryPolicy directoryAfter;
};

class DomainPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DomainPlan, WritesTheVersionInBothPlacesAndListsTheExtension) {
    const PlanCase& c = GetParam();
    const std::optional<Bytes> gptIni = c.gptIni ? std::optional<Bytes>(BytesOf(*c.gptIni)) : std::nullopt;
    const DomainPolicyUpdate update = PlanDomainPolicyUpdate(c.loaded, gptIni, c.changed, c.holds);
    EXPECT_EQ(std::string(update.gptIni.begin(), update.gptIni.end()), c.gptIniAfter);
    EXPECT_EQ(update.directory.versionNumber, c.directoryAfter.versionNumber);
    EXPECT_EQ(update.directory.userExtensions, c.directoryAfter.userExtensions);
    EXPECT_EQ(update.directory.machineExtensions, c.directoryAfter.machineExtensions);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, DomainPlan,
    ::testing::Values(
        // What samba-tool gpo create leaves.
        PlanCase{"FreshObjectUserHalf",
                 {0, "", ""},
                 "[General]\r\nVersion=0\r\n",
                 kUser,
                 kUser,
                 "[General]\r\nVersion=65536\r\n",
                 {65536, "[" REG_EXT USER_TOOL "]", ""}},
        PlanCase{"FreshObjectBothHalves",
                 {0, "", ""},
                 "[General]\r\nVersion=0\r\n",
                 kBoth,
                 kBoth,
                 "[General]\r\nVersion=65537\r\n",
                 {65537, "[" REG_EXT USER_TOOL "]", "[" REG_EXT MACHINE_TOOL "]"}},
        PlanCase{"MissingGptIni",
                 {3, "", ""},
                 std::nullopt,
                 kMachine,
                 kMachine,
                 "[General]\r\nVersion=4\r\n",
                 {4, "", "[" REG_EXT MACHINE_TOOL "]"}},
        // The editor's other lines and line ends stay; only the number changes.
        PlanCase{"OtherLinesKept",
                 {0x00020000, "[" REG_EXT USER_TOOL "]", ""},
                 "[General]\ndisplayName=New Group Policy Object\nVersion=131072\n",
                 kUser,
                 kUser,
                 "[General]\ndisplayName=New Group Policy Object\nVersion=196608\n",
                 {0x00030000, "[" REG_EXT USER_TOOL "]", ""}},
        PlanCase{"GptIniAheadOfTheDirectory",
                 {0x00010000, "", ""},
                 "[General]\r\nVersion=327680\r\n",
                 kUser,
                 kUser,
                 "[General]\r\nVersion=393216\r\n",
                 {0x00060000, "[" REG_EXT USER_TOOL "]", ""}},
        PlanCase{"OurBracketSortsBetweenOthers",
                 {7, FOLDERS SECURITY, SECURITY},
                 "[General]\r\nVersion=7\r\n",
                 kUser,
                 kUser,
                 "[General]\r\nVersion=65543\r\n",
                 {65543, FOLDERS "[" REG_EXT USER_TOOL "]" SECURITY, SECURITY}},
        PlanCase{"ToolJoinsTheExtensionsBracket",
                 {1, "", "[" REG_EXT OTHER_TOOL "]"},
                 "[General]\r\nVersion=1\r\n",
                 kMachine,
                 kMachine,
                 "[General]\r\nVersion=2\r\n",
                 {2, "", "[" REG_EXT OTHER_TOOL MACHINE_TOOL "]"}},
        // A half whose file OK emptied keeps its list as it was.
        PlanCase{"EmptiedHalfLeavesTheList",
                 {0x00010000, FOLDERS, ""},
                 "[General]\r\nVersion=65536\r\n",
                 kUser,
                 kNeither,
                 "[General]\r\nVersion=131072\r\n",
                 {0x00020000, FOLDERS, ""}},
        // A half OK did not change is not listed, even when it holds settings of another program.
        PlanCase{"UnchangedHalfNotListed",
                 {0, "", ""},
                 "[General]\r\nVersion=0\r\n",
                 kUser,
                 kBoth,
                 "[General]\r\nVersion=65536\r\n",
                 {65536, "[" REG_EXT USER_TOOL "]", ""}}),
    [](const auto& info) { return info.param.name; });

Bytes Utf16Of(std::string_view text) {
    Bytes bytes{0xFF, 0xFE};
    for (const char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

TEST(DomainPlanFile, AUtf16GptIniStaysUtf16) {
    const DomainPolicyUpdate update =
        PlanDomainPolicyUpdate({2, "", ""}, Utf16Of("[General]\r\nVersion=3\r\n"), kMachine, kMachine);
    EXPECT_EQ(update.gptIni, Utf16Of("[General]\r\nVersion=4\r\n"));
}

// Only "[General]"'s Version counts, as the client reads it.
TEST(DomainPlanFile, AVersionOutsideGeneralIsNotTheVersion) {
    EXPECT_EQ(GptIniFileVersion(BytesOf("[G]\r\nVersion=9\r\n")), 0u);
    EXPECT_EQ(GptIniFileVersion(BytesOf("Version=9\r\n[General]\r\n")), 0u);
    EXPECT_EQ(GptIniFileVersion(BytesOf("[Other]\r\nVersion=9\r\n[ general ]\r\n version = 12 \r\n")), 12u);
    EXPECT_EQ(WithGptIniFileVersion(BytesOf("[Other]\r\nVersion=9\r\n"), 5),
              BytesOf("[Other]\r\nVersion=9\r\n[General]\r\nVersion=5\r\n"));
}

TEST(DomainPlanRefused, AnExtensionListThatIsNotGuidPairsNamesTheAttribute) {
    const DirectoryPolicy loaded{0, "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}garbage]", ""};
    try {
        PlanDomainPolicyUpdate(loaded, BytesOf("[General]\r\nVersion=0\r\n"), kUser, kUser);
        FAIL() << "a damaged list was written over";
    } catch (const DirectoryPolicyError& e) {
        EXPECT_EQ(e.attribute, "gPCUserExtensionNames");
        EXPECT_EQ(std::string(e.what()),
                  "Атрибут gPCUserExtensionNames объекта групповой политики: список расширений не состоит из "
                  "«[{GUID}{GUID}]»");
    }
    // The damaged list of a half OK does not list is no reason to refuse.
    EXPECT_NO_THROW(
        PlanDomainPolicyUpdate(loaded, BytesOf("[General]\r\nVersion=0\r\n"), kMachine, kMachine));
}

TEST(DomainPlanRefused, AGptIniVersionThatIsNotANumber) {
    EXPECT_THROW(PlanDomainPolicyUpdate({0, "", ""}, BytesOf("[General]\r\nVersion=12x\r\n"), kUser, kUser),
                 GptIniError);
    EXPECT_THROW(
        PlanDomainPolicyUpdate({0, "", ""}, BytesOf("[General]\r\nVersion=4294967296\r\n"), kUser, kUser),
        GptIniError);
}

struct ChangeCase {
    const char* name;
    DirectoryPolicy now;
    std::optional<std::string> gptIniNow;
    std::optional<std::string> refusal;
};

const DirectoryPolicy kLoaded{65536, "[" REG_EXT USER_TOOL "]", ""};
const std::string kLoadedGptIni = "[General]\r\nVersion=65536\r\n";

class AnotherEditor : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(AnotherEditor, RefusesWhenEitherPlaceChanged) {
    const ChangeCase& c = GetParam();
    const std::optional<Bytes> now = c.gptIniNow ? std::optional<Bytes>(BytesOf(*c.gptIniNow)) : std::nullopt;
    EXPECT_EQ(ChangedByAnotherEditor("Классы", kLoaded, c.now, BytesOf(kLoadedGptIni), now), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AnotherEditor,
    ::testing::Values(
        ChangeCase{"Unchanged", kLoaded, kLoadedGptIni, std::nullopt},
        ChangeCase{
            "VersionRaisedInTheDirectory",
            {65537, "[" REG_EXT USER_TOOL "]", ""},
            kLoadedGptIni,
            "Групповую политику \"Классы\" изменил другой администратор или другая программа, пока она "
            "была открыта: изменился номер версии в каталоге (был 65536, стал 65537). Ничего не "
            "записано. Откройте политику заново, чтобы увидеть её новые настройки, и повторите "
            "изменения."},
        ChangeCase{
            "ListChangedInTheDirectory",
            {65536, "[" REG_EXT USER_TOOL "]", SECURITY},
            kLoadedGptIni,
            "Групповую политику \"Классы\" изменил другой администратор или другая программа, пока она "
            "была открыта: изменился список расширений в каталоге. Ничего не записано. Откройте "
            "политику заново, чтобы увидеть её новые настройки, и повторите изменения."},
        ChangeCase{
            "GptIniRaised", kLoaded, "[General]\r\nVersion=65537\r\n",
            "Групповую политику \"Классы\" изменил другой администратор или другая программа, пока она "
            "была открыта: изменился файл GPT.INI. Ничего не записано. Откройте политику заново, чтобы "
            "увидеть её новые настройки, и повторите изменения."},
        ChangeCase{
            "GptIniRemoved", kLoaded, std::nullopt,
            "Групповую политику \"Классы\" изменил другой администратор или другая программа, пока она "
            "была открыта: изменился файл GPT.INI. Ничего не записано. Откройте политику заново, чтобы "
            "увидеть её новые настройки, и повторите изменения."}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace regtweak::testing
