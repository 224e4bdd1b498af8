// The local account a policy of its own is for (/policy:<account>), resolved through the account look-up
// as Windows on the school's computer HOST would answer it: Wine knows none of these accounts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/policy/win32/local_account.h"
#include "school.h"

namespace regtweak::test {
namespace {

// The messages' first lines (a system reason may follow), transcribed with the account as given in
// place of {} and the SID or domain the look-up gave in place of [].
constexpr std::string_view kNotAUser =
    "\"{}\" — не учётная запись пользователя ([]). Политику отдельной учётной записи можно задать только "
    "для локального пользователя этого компьютера.";
constexpr std::string_view kDomain =
    "Учётная запись \"{}\" — доменная ([]). Windows применяет локальную политику отдельной учётной записи "
    "только к локальным пользователям этого компьютера; для доменных используйте групповую политику домена.";
constexpr std::string_view kUnknown = "Не найдена учётная запись \"{}\" на этом компьютере.";
constexpr std::string_view kNotASid = "Строка \"{}\" не является SID учётной записи.";

std::string Filled(std::string_view message, std::string_view given, std::string_view found) {
    std::string text(message);
    text.replace(text.find("{}"), 2, given);
    if (const std::size_t at = text.find("[]"); at != std::string::npos) text.replace(at, 2, found);
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

struct AccountCase {
    std::string_view name;
    std::string given;
    std::string computer;
    // Resolved: the SID and the name the caption shows. Refused: the message's first line, with the SID or
    // the domain the look-up gave.
    std::string sid;
    std::string shown;
    std::string_view refusal;
    std::string found;
};

void PrintTo(const AccountCase& c, std::ostream* os) {
    *os << c.name;
}

class PolicyAccount : public ::testing::TestWithParam<AccountCase> {};

TEST_P(PolicyAccount, ResolvesALocalPersonAndRefusesEveryOtherAccount) {
    const AccountCase& c = GetParam();
    const FakeAccounts accounts(SchoolAccounts());
    if (c.refusal.empty()) {
        const LocalAccount local = ResolveLocalAccount(c.given, accounts, c.computer);
        EXPECT_EQ(local.sid, c.sid);
        EXPECT_EQ(local.name, c.shown);
        return;
    }
    try {
        ResolveLocalAccount(c.given, accounts, c.computer);
        ADD_FAILURE() << c.given << " was resolved";
    } catch (const EUserTargetError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.substr(0, message.find('\n')), Filled(c.refusal, c.given, c.found));
    }
}

INSTANTIATE_TEST_SUITE_P(
    School, PolicyAccount,
    ::testing::Values(
        AccountCase{"BareName", "pupil", "HOST", kPupil, "pupil", {}, {}},
        // The name as the system spells it, without the computer's, whatever was typed.
        AccountCase{"ComputerAndName", "host\\PUPIL", "HOST", kPupil, "pupil", {}, {}},
        // The SID as the registry's keys and the policy's folder write it.
        AccountCase{"LowerCaseSid", Lower(kPupil), "HOST", kPupil, "pupil", {}, {}},
        AccountCase{"ComputerNameInOtherCase", "pupil", "host", kPupil, "pupil", {}, {}},
        // Windows looks a bare name up on this computer before the domain.
        AccountCase{"NameTheDomainSharesIsTheLocalOne", "ivan", "HOST", kHostIvan, "ivan", {}, {}},
        AccountCase{"DomainAccountByName", "CORP\\ivan", "HOST", "", "", kDomain, "CORP"},
        AccountCase{"DomainAccountBySid", kCorpIvan, "HOST", "", "", kDomain, "CORP"},
        AccountCase{"AnotherComputersAccount", "pupil", "LAB", "", "", kDomain, "HOST"},
        AccountCase{"BuiltInGroup", "Администраторы", "HOST", "", "", kNotAUser, "S-1-5-32-544"},
        AccountCase{"DomainGroupUnderS15_21", "Domain Admins", "HOST", "", "", kNotAUser, kDomainAdmins},
        AccountCase{"EntraAccount", kMaria, "HOST", "", "", kNotAUser, kMaria},
        AccountCase{"SystemAccount", "S-1-5-18", "HOST", "", "", kNotAUser, "S-1-5-18"},
        AccountCase{"TheComputerItself", "HOST", "HOST", "", "", kNotAUser, kHost},
        AccountCase{"UnknownName", "nobody", "HOST", "", "", kUnknown, {}},
        AccountCase{"UnknownSid", kHost + "-9999", "HOST", "", "", kUnknown, {}},
        AccountCase{"NotASid", "S-1-5-x", "HOST", "", "", kNotASid, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak::test
