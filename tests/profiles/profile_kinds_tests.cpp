// Profiles whose changes Windows would throw away: a roaming mandatory profile is refused, a roaming one
// is found with its server's copy named for the warning, and a mandatory profile whose user is logged on
// is refused when its hive is opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "fake_accounts.h"
#include "planted_profiles.h"
#include "platform/errors.h"
#include "platform/profiles/hive_calls.h"
#include "platform/profiles/user_hive.h"
#include "platform/profiles/user_profiles.h"
#include "platform/registry/win32_store.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak::test {
namespace {

const std::string kRoaming = "S-1-5-21-1618033988-749894848-204586834-2001";
const std::string kRoamingKiosk = "S-1-5-21-1618033988-749894848-204586834-2002";
const std::string kLoggedOnKiosk = "S-1-5-21-1618033988-749894848-204586834-2003";

class ProfileKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        planted_ = std::make_unique<PlantedProfiles>(
            std::vector<PlantedEntry>{{.key = kRoaming,
                                       .folder = "roaming",
                                       .files = {"NTUSER.DAT"},
                                       .centralProfile = "\\\\server\\profiles$\\roaming"},
                                      {.key = kRoamingKiosk,
                                       .folder = "kiosk",
                                       .files = {"NTUSER.MAN"},
                                       .centralProfile = "\\\\server\\profiles$\\kiosk.man"}});
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(planted_->Restore(), "") << "ProfileList is not as it was";
        planted_.reset();
    }

    // Nobody's name resolves: the messages name the accounts by their SIDs.
    static UserProfile Find(const std::string& sid) {
        return FindUserProfile(sid, std::make_shared<FakeAccounts>(std::vector<FakeAccount>{}));
    }

    static std::unique_ptr<PlantedProfiles> planted_;
};

std::unique_ptr<PlantedProfiles> ProfileKinds::planted_;

TEST_F(ProfileKinds, ARoamingProfileIsFoundWithItsServersCopyNamedInTheWarning) {
    const UserProfile profile = Find(kRoaming);
    EXPECT_EQ(profile.centralProfile, "\\\\server\\profiles$\\roaming");
    EXPECT_FALSE(profile.mandatory);
    EXPECT_EQ(RoamingWarning(profile),
              "Профиль пользователя \"S-1-5-21-1618033988-749894848-204586834-2001\" перемещаемый: его копия "
              "хранится на сервере (\\\\server\\profiles$\\roaming). Если при следующем входе этого "
              "пользователя копия на сервере окажется новее, Windows возьмёт её, и изменения, сделанные "
              "здесь, пропадут.");
    UserProfile local = profile;
    local.centralProfile.clear();
    EXPECT_EQ(RoamingWarning(local), "");
}

TEST_F(ProfileKinds, ARoamingMandatoryProfileIsRefused) {
    try {
        Find(kRoamingKiosk);
        ADD_FAILURE() << "a roaming mandatory profile was accepted";
    } catch (const EUserTargetError& e) {
        EXPECT_STREQ(e.what(),
                     "Профиль пользователя \"S-1-5-21-1618033988-749894848-204586834-2002\" обязательный и "
                     "перемещаемый: при каждом входе Windows берёт его с сервера и не сохраняет изменений, "
                     "сделанных на этом компьютере. Измените профиль на сервере.");
    }
}

// A user who is logged on has their hive under HKEY_USERS\<SID>; a plain key there stands for it.
class LoggedOnUser : public ::testing::Test {
protected:
    void SetUp() override {
        UniqueKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, Widen(kLoggedOnKiosk).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_USERS, Widen(kLoggedOnKiosk).c_str());
        RegDeleteKeyW(HKEY_USERS, Widen(kLoggedOnKiosk).c_str());
    }

    static UserProfile Kiosk(bool mandatory) {
        UserProfile profile;
        profile.sid = kLoggedOnKiosk;
        profile.folder = "C:\\Users\\kiosk";
        profile.hiveFile = mandatory ? "C:\\Users\\kiosk\\NTUSER.MAN" : "C:\\Users\\kiosk\\NTUSER.DAT";
        profile.mandatory = mandatory;
        profile.name = "kiosk";
        return profile;
    }
};

TEST_F(LoggedOnUser, AMandatoryProfileIsRefusedAndAnOrdinaryOneWorkedOnInPlace) {
    const std::wstring mountName = L"RegTweak_" + Widen(kLoggedOnKiosk);
    try {
        UserHive::OpenProfile(Kiosk(true), mountName);
        ADD_FAILURE() << "a logged-on mandatory profile was opened";
    } catch (const EUserTargetError& e) {
        EXPECT_STREQ(
            e.what(),
            "Пользователь \"kiosk\" сейчас вошёл в систему с обязательным профилем: при выходе Windows "
            "не сохраняет изменений такого профиля, и записанное пропадёт. Измените профиль, когда "
            "пользователь выйдет из системы.");
    }
    UserHive hive = UserHive::OpenProfile(Kiosk(false), mountName);
    EXPECT_NE(hive.Root(), nullptr);
    EXPECT_EQ(hive.Release(), "");
}

// The pupil denied Administrators every access to their own hive root, live as here or in NTUSER.DAT for
// a mount: Windows refuses a normal open of that root with ERROR_ACCESS_DENIED and grants one asked with
// REG_OPTION_BACKUP_RESTORE while the backup and restore privileges are held. The fake answers for the
// root; the keys below it are written through the store as OK writes them.
TEST_F(LoggedOnUser, ADenyForAdministratorsOnTheHiveRootDoesNotStopTheWrites) {
    const std::wstring sid = Widen(kLoggedOnKiosk);
    int refused = 0;
    HiveCalls calls = SystemHiveCalls();
    calls.openKey = [&](HKEY base, const wchar_t* path, DWORD options, REGSAM access, HKEY* key) -> LSTATUS {
        if (base == HKEY_USERS && sid == path && (options & REG_OPTION_BACKUP_RESTORE) == 0) {
            ++refused;
            return ERROR_ACCESS_DENIED;
        }
        return RegOpenKeyExW(base, path, options, access, key);
    };
    EXPECT_TRUE(UsersKeyExists(sid, calls)) << "a root its permissions lock counts as missing";
    EXPECT_GT(refused, 0);
    UserHive hive = UserHive::OpenProfile(Kiosk(false), L"RegTweak_" + sid, calls);
    ASSERT_NE(hive.Root(), nullptr);
    EXPECT_EQ(hive.KeyOptions(), static_cast<DWORD>(REG_OPTION_BACKUP_RESTORE));
    {
        Win32Store store(hive.Root(), hive.KeyOptions());
        KeyHandle key = kNoKey;
        ASSERT_EQ(store.CreateKey(store.Root(PredefinedRoot::CurrentUser),
                                  "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", key),
                  kSuccess);
        const std::uint8_t one[4] = {1, 0, 0, 0};
        EXPECT_EQ(store.SetValue(key, "NoRun", kRegDword, one, 4), kSuccess);
        EXPECT_EQ(store.CloseKey(key), kSuccess);
        ASSERT_EQ(store.OpenKey(store.Root(PredefinedRoot::CurrentUser),
                                "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", key),
                  kSuccess);
        std::uint8_t read[4] = {};
        std::uint32_t type = 0, size = sizeof read;
        EXPECT_EQ(store.QueryValue(key, "NoRun", &type, read, &size), kSuccess);
        EXPECT_EQ(read[0], 1);
        store.CloseKey(key);
    }
    EXPECT_EQ(hive.Release(), "");
}

}  // namespace
}  // namespace regtweak::test
