// Which hive of a profile is edited: the one Windows loads at that user's logon, from the profile's entry
// in ProfileList and the files there, on each version of Windows ("Create mandatory user profiles",
// Microsoft Learn).
#include "platform/profiles/profile_hive.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/profiles/profile_version.h"

namespace regtweak {
namespace {

struct HiveCase {
    const char* label;
    const char* folder;
    const char* centralProfile;
    std::set<std::string> present;  // the files there; any other is missing
    const char* suffix;
    ProfileKind kind;
    const char* hiveFile;
    bool mandatory;
};

class ProfileHiveChoice : public ::testing::TestWithParam<HiveCase> {};

TEST_P(ProfileHiveChoice, IsTheOneWindowsLoads) {
    const HiveCase& c = GetParam();
    ProfileListEntry entry;
    entry.key = "S-1-5-21-1-2-3-1001";
    entry.folder = c.folder;
    entry.centralProfile = c.centralProfile;
    const ProfileHive hive = ChooseProfileHive(entry, c.suffix, [&](const std::string& path) {
        return c.present.contains(path) ? FilePresence::Present : FilePresence::Missing;
    });
    EXPECT_EQ(hive.kind, c.kind);
    EXPECT_EQ(hive.hiveFile, c.hiveFile);
    EXPECT_EQ(hive.Mandatory(), c.mandatory);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ProfileHiveChoice,
    ::testing::Values(
        HiveCase{"Ordinary",
                 "C:\\Users\\ivan",
                 "",
                 {"C:\\Users\\ivan\\NTUSER.DAT"},
                 ".V6",
                 ProfileKind::Local,
                 "C:\\Users\\ivan\\NTUSER.DAT",
                 false},
        HiveCase{"MandatoryHere",
                 "C:\\Users\\kiosk",
                 "",
                 {"C:\\Users\\kiosk\\NTUSER.MAN"},
                 ".V6",
                 ProfileKind::Mandatory,
                 "C:\\Users\\kiosk\\NTUSER.MAN",
                 true},
        // NTUSER.MAN makes the folder mandatory: Windows loads it, not the NTUSER.DAT beside it.
        HiveCase{"BothFilesHere",
                 "C:\\Users\\kiosk\\",
                 "",
                 {"C:\\Users\\kiosk\\NTUSER.MAN", "C:\\Users\\kiosk\\NTUSER.DAT"},
                 ".V6",
                 ProfileKind::Mandatory,
                 "C:\\Users\\kiosk\\NTUSER.MAN",
                 true},
        HiveCase{"NeitherHere",
                 "C:\\Users\\gone",
                 "",
                 {},
                 ".V6",
                 ProfileKind::Local,
                 "C:\\Users\\gone\\NTUSER.DAT",
                 false},
        HiveCase{"RoamingOnAServer",
                 "C:\\Users\\ivan",
                 "\\\\server\\profiles$\\ivan",
                 {"C:\\Users\\ivan\\NTUSER.DAT"},
                 ".V6",
                 ProfileKind::Roaming,
                 "C:\\Users\\ivan\\NTUSER.DAT",
                 false},
        HiveCase{"MandatoryOnAServer",
                 "C:\\Users\\kiosk",
                 "\\\\server\\profiles$\\mandatory",
                 {"C:\\Users\\kiosk\\NTUSER.MAN"},
                 ".V6",
                 ProfileKind::RoamingMandatory,
                 "C:\\Users\\kiosk\\NTUSER.MAN",
                 true},
        HiveCase{"MandatoryOnAServerLongForm",
                 "C:\\Users\\kiosk",
                 "\\\\?\\UNC\\server\\profiles$\\mandatory",
                 {"C:\\Users\\kiosk\\NTUSER.MAN"},
                 ".V6",
                 ProfileKind::RoamingMandatory,
                 "C:\\Users\\kiosk\\NTUSER.MAN",
                 true},
        // Microsoft's steps: the accounts point at C:\Users\Mandatory, Windows 10 1607 reads Mandatory.V6.
        HiveCase{"LocalFolderWindows10",
                 "C:\\Users\\pupil1",
                 "C:\\Users\\Mandatory",
                 {"C:\\Users\\Mandatory.V6\\NTUSER.MAN", "C:\\Users\\pupil1\\NTUSER.MAN"},
                 ".V6",
                 ProfileKind::CentralFolder,
                 "C:\\Users\\Mandatory.V6\\NTUSER.MAN",
                 true},
        HiveCase{"LocalFolderNamedWithItsSuffix",
                 "C:\\Users\\pupil1",
                 "C:\\Users\\Mandatory.v6\\",
                 {"C:\\Users\\Mandatory.v6\\NTUSER.MAN"},
                 ".V6",
                 ProfileKind::CentralFolder,
                 "C:\\Users\\Mandatory.v6\\NTUSER.MAN",
                 true},
        HiveCase{"LocalFolderWindows7",
                 "C:\\Users\\pupil1",
                 "C:\\Users\\Mandatory",
                 {"C:\\Users\\Mandatory.V2\\NTUSER.MAN"},
                 ".V2",
                 ProfileKind::CentralFolder,
                 "C:\\Users\\Mandatory.V2\\NTUSER.MAN",
                 true},
        HiveCase{"LocalFolderBothFiles",
                 "C:\\Users\\pupil1",
                 "D:\\Profiles\\Class",
                 {"D:\\Profiles\\Class.V5\\NTUSER.MAN", "D:\\Profiles\\Class.V5\\NTUSER.DAT"},
                 ".V5",
                 ProfileKind::CentralFolder,
                 "D:\\Profiles\\Class.V5\\NTUSER.MAN",
                 true},
        // Not mandatory: Windows loads the folder's NTUSER.DAT and writes it back at logoff.
        HiveCase{"LocalFolderOrdinaryHive",
                 "C:\\Users\\pupil1",
                 "D:\\Profiles\\Class",
                 {"D:\\Profiles\\Class.V4\\NTUSER.DAT"},
                 ".V4",
                 ProfileKind::CentralFolder,
                 "D:\\Profiles\\Class.V4\\NTUSER.DAT",
                 false},
        HiveCase{"LocalFolderEmpty",
                 "C:\\Users\\pupil1",
                 "C:\\Users\\Mandatory",
                 {},
                 ".V3",
                 ProfileKind::CentralFolder,
                 "C:\\Users\\Mandatory.V3\\NTUSER.MAN",
                 true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProfileHiveChoice, AFileThatCannotBeLookedAtIsNotTakenForMandatory) {
    ProfileListEntry entry;
    entry.folder = "C:\\Users\\kiosk";
    const ProfileHive hive = ChooseProfileHive(entry, ".V6", [](const std::string& path) {
        return path.ends_with("NTUSER.MAN") ? FilePresence::Unknown : FilePresence::Present;
    });
    EXPECT_EQ(hive.kind, ProfileKind::Local);
    EXPECT_EQ(hive.hiveFile, "C:\\Users\\kiosk\\NTUSER.DAT");
}

struct VersionCase {
    const char* label;
    SystemVersion version;
    std::string_view suffix;
};

class ProfileVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ProfileVersion, IsMicrosoftsSuffixForTheRunningSystem) {
    EXPECT_EQ(ProfileVersionSuffix(GetParam().version), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Systems, ProfileVersion,
                         ::testing::Values(VersionCase{"Windows7Sp1", {6, 1, 7601}, ".V2"},
                                           VersionCase{"Windows8", {6, 2, 9200}, ".V3"},
                                           VersionCase{"Windows81", {6, 3, 9600}, ".V4"},
                                           VersionCase{"Windows10_1507", {10, 0, 10240}, ".V5"},
                                           VersionCase{"Windows10_1511", {10, 0, 10586}, ".V5"},
                                           VersionCase{"Windows10_1607", {10, 0, 14393}, ".V6"},
                                           VersionCase{"Windows10_22H2", {10, 0, 19045}, ".V6"},
                                           VersionCase{"Windows11", {10, 0, 22631}, ".V6"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace regtweak
