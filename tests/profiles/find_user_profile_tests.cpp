// The account an administrator means by a name or a SID, on /user: and from the dialog: only a person's
// account with a usable profile here, and otherwise a message that says what is wrong, naming the
// account as given.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/errors.h"
#include "platform/profiles/user_profiles.h"
#include "platform/text/win32_text.h"
#include "school.h"

namespace regtweak::test {
namespace {

// The messages, transcribed with the account as given in place of {}.
constexpr std::string_view kNotAUser =
    "\"{}\" не является учётной записью пользователя. Выбрать можно только учётную запись человека, а не "
    "системы, службы, группы или компьютера.";
constexpr std::string_view kUnknown = "Не найдена учётная запись \"{}\".";
constexpr std::string_view kNotASid =
    "Неправильный SID \"{}\": SID начинается с S-1- и состоит из чисел, разделённых дефисами.";
constexpr std::string_view kNoProfile =
    "У пользователя \"{}\" нет профиля на этом компьютере: он ещё ни разу не входил здесь в систему.";
constexpr std::string_view kOnlyInBackup =
    "Профиль пользователя \"{}\" повреждён: Windows хранит его только в резервной записи (.bak) списка "
    "профилей и при входе выдаёт временный профиль, который удаляется при выходе. Сначала восстановите "
    "профиль.";
constexpr std::string_view kTemporary =
    "У пользователя \"{}\" временный профиль: Windows удаляет его при выходе из системы, и настройки в нём "
    "не "
    "сохранятся.";
constexpr std::string_view kAmbiguousIvan =
    "Имени \"{}\" соответствуют несколько пользователей с профилем на этом компьютере. Укажите полное имя:\n"
    "CORP\\ivan\n"
    "HOST\\ivan";

std::string Filled(std::string_view message, std::string_view given) {
    std::string text(message);
    return text.replace(text.find("{}"), 2, given);
}

struct FindCase {
    std::string_view name;
    std::string given;
    // Found: the profile's SID and ListText (its folder below the scratch folder as "<P>"). Refused: the
    // message, with {} for the account as given.
    std::string sid;
    std::string listText;
    std::string_view refusal;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

FindCase Found(std::string_view name, std::string given, std::string sid, std::string listText) {
    return {name, std::move(given), std::move(sid), std::move(listText), {}};
}

FindCase Refused(std::string_view name, std::string given, std::string_view refusal) {
    return {name, std::move(given), {}, {}, refusal};
}

class FindUserProfileTest : public ::testing::TestWithParam<FindCase> {
protected:
    static void SetUpTestSuite() { planted_ = std::make_unique<PlantedProfiles>(SchoolProfiles()); }
    static void TearDownTestSuite() {
        EXPECT_EQ(planted_->Restore(), "") << "ProfileList is not as it was";
        planted_.reset();
    }

    void Check(const std::shared_ptr<const AccountLookup>& lookup) {
        const FindCase& c = GetParam();
        if (c.refusal.empty()) {
            try {
                const UserProfile profile = FindUserProfile(c.given, lookup);
                EXPECT_EQ(profile.sid, c.sid);
                std::string text = profile.ListText();
                const std::size_t at = text.find(planted_->Folder());
                if (at != std::string::npos) text.replace(at, planted_->Folder().size(), "<P>");
                EXPECT_EQ(text, c.listText);
            } catch (const EUserTargetError& e) {
                ADD_FAILURE() << "refused: " << e.what();
            }
        } else {
            try {
                const UserProfile profile = FindUserProfile(c.given, lookup);
                ADD_FAILURE() << "found " << profile.sid;
            } catch (const EUserTargetError& e) {
                EXPECT_EQ(e.what(), Filled(c.refusal, c.given));
            }
        }
    }

    static std::unique_ptr<PlantedProfiles> planted_;
};

std::unique_ptr<PlantedProfiles> FindUserProfileTest::planted_;

std::string NameOf(const ::testing::TestParamInfo<FindCase>& info) {
    return std::string(info.param.name);
}

// Windows' answers about HOST's and CORP's accounts come from the fake; what is asked of the system
// itself (SDDL aliases, the form of a SID) is Wine's, which agrees with Windows there.
class FindWithSchoolAccounts : public FindUserProfileTest {};

TEST_P(FindWithSchoolAccounts, FindsOrRefusesAsAnAdministratorMeansIt) {
    Check(std::make_shared<FakeAccounts>(SchoolAccounts()));
}

INSTANTIATE_TEST_SUITE_P(
    School, FindWithSchoolAccounts,
    ::testing::Values(
        // Not a person's account.
        Refused("AliasSystem", "SY", kNotAUser), Refused("AliasLocalAdministrator", "LA", kNotAUser),
        Refused("AliasAdministrators", "BA", kNotAUser), Refused("SystemSid", "S-1-5-18", kNotAUser),
        Refused("GroupSidInLowerCase", "s-1-5-32-544", kNotAUser),
        Refused("GroupByName", "Administrators", kNotAUser),
        Refused("GroupByRussianName", "Администраторы", kNotAUser),
        Refused("GroupWithDomain", "BUILTIN\\Administrators", kNotAUser),
        Refused("ComputerName", "HOST", kNotAUser),
        Refused("ComputersSid", "S-1-5-21-2718281828-459045235-360287471", kNotAUser),
        Refused("DomainGroup", "CORP\\Domain Admins", kNotAUser),
        Refused("DomainGroupSid", "S-1-5-21-3141592653-589793238-462643383-512", kNotAUser),
        // Not a SID, not an account.
        Refused("SidThatIsNone", "S-1-5-21-abc", kNotASid),
        Refused("SidWithBlankAfter", "S-1-5-21-1-2-3-1001 ", kNotASid),
        Refused("NameLikeASid", "S-x", kUnknown), Refused("UnknownName", "nobody", kUnknown),
        Refused("UnknownCyrillicName", "Ученик-нет-такого", kUnknown),
        // Two accounts named ivan with a profile here.
        Refused("AmbiguousName", "ivan", kAmbiguousIvan),
        Refused("AmbiguousNameInOtherCase", "IVAN", kAmbiguousIvan),
        Found("LocalIvan", "host\\IVAN", "S-1-5-21-2718281828-459045235-360287471-1010", "HOST\\ivan"),
        Found("DomainIvan", "CORP\\ivan", "S-1-5-21-3141592653-589793238-462643383-1105", "CORP\\ivan"),
        // Profiles that are not there, set aside or thrown away.
        Refused("NoProfileHere", "petr", kNoProfile),
        Refused("NoProfileHereBySid", "S-1-5-21-2718281828-459045235-360287471-1011", kNoProfile),
        Refused("EntryWithoutFolder", "half", kNoProfile), Refused("OnlyBackup", "olga", kOnlyInBackup),
        Refused("OnlyBackupBySid", "S-1-5-21-2718281828-459045235-360287471-1003", kOnlyInBackup),
        Refused("Temporary", "temp", kTemporary),
        Refused("TemporaryBySid", "S-1-5-21-2718281828-459045235-360287471-1004", kTemporary),
        Refused("TemporaryWithTheRealOneInBackup", "nina", kOnlyInBackup),
        // People's profiles.
        Found("ByName", "pupil", "S-1-5-21-2718281828-459045235-360287471-1001", "HOST\\pupil"),
        Found("ByNameWithDomain", "HOST\\pupil", "S-1-5-21-2718281828-459045235-360287471-1001",
              "HOST\\pupil"),
        Found("BySidInLowerCase", "s-1-5-21-2718281828-459045235-360287471-1001",
              "S-1-5-21-2718281828-459045235-360287471-1001", "HOST\\pupil"),
        Found("BySidWithHexAuthority", "S-1-0x000000000005-21-2718281828-459045235-360287471-1001",
              "S-1-5-21-2718281828-459045235-360287471-1001", "HOST\\pupil"),
        Found("Mandatory", "kiosk", "S-1-5-21-2718281828-459045235-360287471-1002",
              "HOST\\kiosk (обязательный профиль)"),
        Found("Entra", "AzureAD\\MariaIvanova", "S-1-12-1-1111111111-2222222222-3333333333-444444444",
              "AzureAD\\MariaIvanova"),
        Found("EntraBySid", "S-1-12-1-1111111111-2222222222-3333333333-444444444",
              "S-1-12-1-1111111111-2222222222-3333333333-444444444", "AzureAD\\MariaIvanova"),
        Found("DeletedAccountBySid", "S-1-5-21-2718281828-459045235-360287471-1005",
              "S-1-5-21-2718281828-459045235-360287471-1005",
              "S-1-5-21-2718281828-459045235-360287471-1005 (<P>\\Ушедший)")),
    NameOf);

// The system's own look-up (Wine's here): what every Windows knows the same way.
class FindWithSystemAccounts : public FindUserProfileTest {};

TEST_P(FindWithSystemAccounts, FindsOrRefusesAsAnAdministratorMeansIt) {
    Check(SystemAccountLookup());
}

INSTANTIATE_TEST_SUITE_P(
    System, FindWithSystemAccounts,
    ::testing::Values(
        Refused("AliasSystem", "SY", kNotAUser), Refused("AliasLocalAdministrator", "LA", kNotAUser),
        Refused("AliasAdministrators", "BA", kNotAUser), Refused("SystemByName", "SYSTEM", kNotAUser),
        Refused("SystemSid", "S-1-5-18", kNotAUser), Refused("GroupByName", "Administrators", kNotAUser),
        Refused("Everyone", "Everyone", kNotAUser), Refused("NameLikeASid", "S-x", kUnknown),
        Refused("UnknownName", "Ученик-нет-такого", kUnknown),
        Found("DeletedAccountBySid", "S-1-5-21-2718281828-459045235-360287471-1005",
              "S-1-5-21-2718281828-459045235-360287471-1005",
              "S-1-5-21-2718281828-459045235-360287471-1005 (<P>\\Ушедший)")),
    NameOf);

// A SID without a profile here, whose account's look-up hangs: the answer does not wait for it, and
// says what is known.
class FindWithHangingLookUp : public FindUserProfileTest {};

TEST_F(FindWithHangingLookUp, ASidWithoutAProfileIsToldSoWhenItsNameDoesNotCome) {
    const auto accounts = std::make_shared<FakeAccounts>(SchoolAccounts());
    accounts->Hold(kPetr);
    try {
        FindUserProfile(kPetr, accounts, std::chrono::milliseconds(200));
        ADD_FAILURE() << "found a profile";
    } catch (const EUserTargetError& e) {
        EXPECT_EQ(e.what(), Filled(kNoProfile, "S-1-5-21-2718281828-459045235-360287471-1011"));
    }
    accounts->Release();
}

// /user: with a bare name while some profiles' names are slow to come (a domain out of reach): the
// name may be one of those, so it is refused with the full names known and the SIDs not answered; a full
// name is one account whatever else is slow; and waiting for every name, as the command line does, finds
// both ivans and asks which.
struct LateCase {
    std::string_view name;
    std::string given;
    std::string held;
    bool waitForAll;
    std::string sid;      // found
    std::string refusal;  // refused, "<P>" for the scratch folder
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kLateIntro =
    ": имена некоторых учётных записей не получены вовремя. Укажите полное имя (ДОМЕН\\имя) или SID:";

class FindWithLateNames : public ::testing::TestWithParam<LateCase> {
protected:
    static void SetUpTestSuite() { planted_ = std::make_unique<PlantedProfiles>(SchoolProfiles()); }
    static void TearDownTestSuite() {
        EXPECT_EQ(planted_->Restore(), "") << "ProfileList is not as it was";
        planted_.reset();
    }
    static std::unique_ptr<PlantedProfiles> planted_;
};

std::unique_ptr<PlantedProfiles> FindWithLateNames::planted_;

TEST_P(FindWithLateNames, ABareNameIsNeverMatchedAgainstPartOfTheProfiles) {
    const LateCase& c = GetParam();
    const auto accounts = std::make_shared<FakeAccounts>(SchoolAccounts());
    accounts->Hold(c.held);
    // The slow name comes after the 200 ms bound, well within a wait for every name.
    std::thread domain([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        accounts->Release();
    });
    const auto bound = c.waitForAll ? kEveryNameAnswered : std::chrono::milliseconds(200);
    try {
        const UserProfile profile = FindUserProfile(c.given, accounts, bound);
        EXPECT_EQ(profile.sid, c.sid) << "found";
    } catch (const EUserTargetError& e) {
        std::string text = e.what();
        for (std::size_t at; (at = text.find(planted_->Folder())) != std::string::npos;)
            text.replace(at, planted_->Folder().size(), "<P>");
        EXPECT_EQ(text, c.refusal);
    }
    domain.join();
}

INSTANTIATE_TEST_SUITE_P(
    Late, FindWithLateNames,
    ::testing::Values(
        LateCase{"BareNameWithTheDomainsIvanLate", "ivan", kCorpIvan, false, "",
                 "Не удалось проверить, каким пользователям с профилем на этом компьютере соответствует имя "
                 "\"ivan\"" +
                     kLateIntro + "\nHOST\\ivan\n" + kCorpIvan + " (<P>\\ivan.CORP)"},
        LateCase{"BareNameWithAnotherLate", "pupil", kMaria, false, "",
                 "Не удалось проверить, каким пользователям с профилем на этом компьютере соответствует имя "
                 "\"pupil\"" +
                     kLateIntro + "\nHOST\\pupil\n" + kMaria + " (<P>\\MariaIvanova)"},
        LateCase{"FullNameWithTheDomainsIvanLate", "HOST\\ivan", kCorpIvan, false, kHostIvan, ""},
        LateCase{"BareNameWaitingForEveryName", "ivan", kCorpIvan, true, "", Filled(kAmbiguousIvan, "ivan")}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// What only the running system can name: this computer, and the user running the test.
TEST(FindOnThisComputer, TheComputersNameIsNoUser) {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(name, &length));
    const std::string computer = Narrow(std::wstring_view(name, length));
    try {
        FindUserProfile(computer);
        ADD_FAILURE() << "the computer's name was taken for a user";
    } catch (const EUserTargetError& e) {
        EXPECT_EQ(e.what(), Filled(kNotAUser, computer));
    }
}

TEST(FindOnThisComputer, TheRunningUsersNameFindsTheirProfile) {
    wchar_t name[257];
    DWORD length = 257;
    ASSERT_TRUE(GetUserNameW(name, &length));
    const UserProfile profile = FindUserProfile(Narrow(name));
    EXPECT_EQ(profile.sid, RunningUserSid());
    EXPECT_EQ(profile.name, Narrow(name));
    EXPECT_FALSE(profile.folder.empty());
}

}  // namespace
}  // namespace regtweak::test
