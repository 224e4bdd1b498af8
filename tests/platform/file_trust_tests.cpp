// Who other than the administrators, SYSTEM and TrustedInstaller can change a file a run as SYSTEM
// reads or writes, decided from descriptors laid out as Windows keeps them on NTFS.
#include "platform/security/file_trust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace regtweak {
namespace {

using namespace file_rights;
using Kind = AccessEntry::Kind;

constexpr char kSystem[] = "S-1-5-18";
constexpr char kAdmins[] = "S-1-5-32-544";
constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kAuthenticated[] = "S-1-5-11";
constexpr char kEveryone[] = "S-1-1-0";
constexpr char kCreatorOwner[] = "S-1-3-0";
constexpr char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr char kPupil[] = "S-1-5-21-1-2-3-1001";
// FILE_ALL_ACCESS, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, and FILE_GENERIC_WRITE as winnt.h has them.
constexpr std::uint32_t kFull = 0x001F01FF;
constexpr std::uint32_t kReadExecute = 0x001200A9;
constexpr std::uint32_t kModify = 0x001301BF;

AccessEntry Allow(const char* sid, std::uint32_t mask, bool inheritOnly = false) {
    return {Kind::Allow, sid, mask, inheritOnly};
}
AccessEntry Deny(const char* sid, std::uint32_t mask) {
    return {Kind::Deny, sid, mask, false};
}

// C:\ProgramData\RegTweak made by the icacls line the documentation gives.
const ObjectSecurity kAdminsOnlyFolder{kAdmins, std::vector{Allow(kAdmins, kFull), Allow(kSystem, kFull)}};
const ObjectSecurity kAdminsOnlyFile = kAdminsOnlyFolder;
// A folder made by hand under C:\: what C:\ hands down.
const ObjectSecurity kHandMadeFolder{
    kAdmins, std::vector{Allow(kAdmins, kFull), Allow(kSystem, kFull), Allow(kUsers, kReadExecute),
                         Allow(kAuthenticated, kModify), Allow(kCreatorOwner, 0x10000000, true)}};
// C:\Windows\Temp: users may make files there (and own them) but not list or delete the others'.
const ObjectSecurity kWindowsTemp{
    kSystem, std::vector{Allow(kSystem, kFull), Allow(kAdmins, kFull), Allow(kUsers, 0x00000006 | 0x20),
                         Allow(kCreatorOwner, 0x10000000, true), Allow(kTrustedInstaller, kFull)}};

}  // namespace

void PrintTo(const FileChanger& changer, std::ostream* os) {
    *os << changer.sid << ": " << changer.how;
}

namespace {

struct TrustCase {
    const char* name;
    std::optional<ObjectSecurity> file;
    ObjectSecurity folder;
    std::vector<FileChanger> changers;
};

class FileTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(FileTrust, NamesWhoElseCanChangeIt) {
    EXPECT_EQ(WhoElseCanChange(GetParam().file, GetParam().folder), GetParam().changers);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, FileTrust,
    ::testing::Values(
        TrustCase{"OnlyAdministrators", kAdminsOnlyFile, kAdminsOnlyFolder, {}},
        TrustCase{"NotThereYetInAnAdministratorsFolder", std::nullopt, kAdminsOnlyFolder, {}},
        TrustCase{"OwnedByTrustedInstaller",
                  ObjectSecurity{kTrustedInstaller, std::vector{Allow(kUsers, kReadExecute)}},
                  kAdminsOnlyFolder,
                  {}},
        TrustCase{"UsersMayWriteTheFile",
                  ObjectSecurity{kAdmins, std::vector{Allow(kAdmins, kFull), Allow(kUsers, 0x00000002)}},
                  kAdminsOnlyFolder,
                  {{kUsers, "запись в файл"}}},
        TrustCase{"UsersMayAppend",
                  ObjectSecurity{kAdmins, std::vector{Allow(kUsers, 0x00000004 | kReadExecute)}},
                  kAdminsOnlyFolder,
                  {{kUsers, "запись в файл"}}},
        TrustCase{"GenericWriteMapped",
                  ObjectSecurity{kAdmins, std::vector{Allow(kEveryone, kGenericWrite)}},
                  kAdminsOnlyFolder,
                  {{kEveryone, "запись в файл"}}},
        TrustCase{"DeleteOnTheFile",
                  ObjectSecurity{kAdmins, std::vector{Allow(kPupil, kDelete | kReadExecute)}},
                  kAdminsOnlyFolder,
                  {{kPupil, "удаление файла"}}},
        TrustCase{"WriteDacAndOwner",
                  ObjectSecurity{kAdmins, std::vector{Allow(kPupil, kWriteDac | kWriteOwner)}},
                  kAdminsOnlyFolder,
                  {{kPupil, "изменение прав на файл, смена владельца файла"}}},
        TrustCase{"OwnedByAPupil",
                  ObjectSecurity{kPupil, std::vector{Allow(kAdmins, kFull)}},
                  kAdminsOnlyFolder,
                  {{kPupil, "изменение прав на файл"}}},
        TrustCase{
            "NullDacl",
            ObjectSecurity{kAdmins, std::nullopt},
            kAdminsOnlyFolder,
            {{kEveryone, "запись в файл, удаление файла, изменение прав на файл, смена владельца файла"}}},
        TrustCase{"ReadOnlyForUsers",
                  ObjectSecurity{kAdmins, std::vector{Allow(kAdmins, kFull), Allow(kUsers, kReadExecute)}},
                  kAdminsOnlyFolder,
                  {}},
        TrustCase{"DeniedBeforeAllowed",
                  ObjectSecurity{kAdmins, std::vector{Deny(kUsers, 0x00000006), Allow(kUsers, 0x00000006)}},
                  kAdminsOnlyFolder,
                  {}},
        TrustCase{"DeniedToEveryoneBeforeAllowed",
                  ObjectSecurity{kAdmins, std::vector{Deny(kEveryone, kDelete), Allow(kPupil, kDelete)}},
                  kAdminsOnlyFolder,
                  {}},
        TrustCase{"DeniedOnlyAfterAllowed",
                  ObjectSecurity{kAdmins, std::vector{Allow(kUsers, 0x00000002), Deny(kUsers, 0x00000002)}},
                  kAdminsOnlyFolder,
                  {{kUsers, "запись в файл"}}},
        TrustCase{"InheritOnlyEntriesSayNothingOfTheFile",
                  ObjectSecurity{kAdmins, std::vector{Allow(kUsers, kFull, true)}},
                  kAdminsOnlyFolder,
                  {}},
        TrustCase{"CreatorOwnerIsTheOwner",
                  ObjectSecurity{kPupil, std::vector{Allow(kCreatorOwner, 0x00000002)}},
                  kAdminsOnlyFolder,
                  {{kPupil, "запись в файл, изменение прав на файл"}}},
        TrustCase{"HandMadeFolderUnderC",
                  kAdminsOnlyFile,
                  kHandMadeFolder,
                  {{kAuthenticated, "создание файлов в папке"}}},
        TrustCase{"WindowsTempLetsUsersMakeTheLogFirst",
                  std::nullopt,
                  kWindowsTemp,
                  {{kUsers, "создание файлов в папке"}}},
        TrustCase{"FileAndFolderBothNamed",
                  ObjectSecurity{kAdmins, std::vector{Allow(kUsers, 0x00000002)}},
                  ObjectSecurity{kAdmins, std::vector{Allow(kUsers, 0x00000040)}},
                  {{kUsers, "запись в файл, удаление файлов из папки"}}},
        TrustCase{"FolderOwnedByAPupil",
                  kAdminsOnlyFile,
                  ObjectSecurity{kPupil, std::vector{Allow(kAdmins, kFull)}},
                  {{kPupil, "изменение прав на папку"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileTrust, TrustsOnlySystemTheAdministratorsAndTrustedInstaller) {
    EXPECT_TRUE(IsTrustedWriter(kSystem));
    EXPECT_TRUE(IsTrustedWriter(kAdmins));
    EXPECT_TRUE(IsTrustedWriter(kTrustedInstaller));
    EXPECT_TRUE(IsTrustedWriter("s-1-5-32-544"));
    for (const char* other : {kUsers, kAuthenticated, kEveryone, kPupil, "S-1-5-32-5440", "S-1-5-19"})
        EXPECT_FALSE(IsTrustedWriter(other)) << other;
}

}  // namespace
}  // namespace regtweak
