// The rules about SID texts, and the names of many profiles looked up side by side within a bound.
#include "platform/profiles/account_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_accounts.h"
#include "platform/profiles/sid_text.h"

namespace regtweak::test {
namespace {

struct SidTextCase {
    std::string_view name;
    std::string_view text;
    bool looksLikeSid;
    bool peoples;  // only where it looks like a SID
};

void PrintTo(const SidTextCase& c, std::ostream* os) {
    *os << c.name;
}

class SidText : public ::testing::TestWithParam<SidTextCase> {};

TEST_P(SidText, IsTakenForASidAndAPersonsOnlyWhenItIsOne) {
    const SidTextCase& c = GetParam();
    EXPECT_EQ(LooksLikeSid(c.text), c.looksLikeSid);
    if (c.looksLikeSid) {
        EXPECT_EQ(IsPeoplesSid(c.text), c.peoples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SidText,
    ::testing::Values(
        SidTextCase{"LocalAccount", "S-1-5-21-1004336348-1177238915-682003330-1001", true, true},
        SidTextCase{"LowerCaseS", "s-1-5-21-1-2-3-1001", true, true},
        SidTextCase{"EntraAccount", "S-1-12-1-1111111111-2222222222-3333333333-444444444", true, true},
        SidTextCase{"System", "S-1-5-18", true, false}, SidTextCase{"LocalService", "S-1-5-19", true, false},
        SidTextCase{"Administrators", "S-1-5-32-544", true, false},
        SidTextCase{"ServiceSid", "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true,
                    false},
        SidTextCase{"Everyone", "S-1-1-0", true, false},
        SidTextCase{"OtherEntraKind", "S-1-12-2-1-2", true, false},
        SidTextCase{"HexAuthority", "S-1-0x000000000005-18", true, false},
        SidTextCase{"AuthorityOnly", "S-1-5", true, false}, SidTextCase{"NoAuthority", "S-1-", false, false},
        SidTextCase{"TrailingDash", "S-1-5-21-", false, false},
        SidTextCase{"DoubleDash", "S-1-5--18", false, false},
        SidTextCase{"Letters", "S-1-5-21-abc", false, false},
        SidTextCase{"ShortHexAuthority", "S-1-0x5-18", false, false},
        SidTextCase{"RevisionTwo", "S-2-5-18", false, false}, SidTextCase{"NotASid", "S-x", false, false},
        SidTextCase{"Alias", "SY", false, false}, SidTextCase{"BlankBefore", " S-1-5-18", false, false},
        SidTextCase{"BlankAfter", "S-1-5-18 ", false, false},
        SidTextCase{"BakEntry", "S-1-5-21-1-2-3-1001.bak", false, false},
        SidTextCase{"Empty", "", false, false}),
    [](const ::testing::TestParamInfo<SidTextCase>& info) { return std::string(info.param.name); });

const std::string kPupil = "S-1-5-21-1-2-3-1001";
const std::string kTeacher = "S-1-5-21-1-2-3-1002";
const std::string kGone = "S-1-5-21-1-2-3-1003";

std::vector<FakeAccount> Accounts() {
    return {{kPupil, "HOST", "pupil", AccountKind::User}, {kTeacher, "HOST", "teacher", AccountKind::User}};
}

std::chrono::steady_clock::time_point Soon() {
    return std::chrono::steady_clock::now() + kNameLookupBound;
}

TEST(LookUpSidsUntil, AnswersEachSidOnceInTheirOrder) {
    const auto accounts = std::make_shared<FakeAccounts>(Accounts());
    const std::vector<AccountAnswer> answers = LookUpSidsUntil({kTeacher, kGone, kPupil}, accounts, Soon());
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].FullName(), "HOST\\teacher");
    EXPECT_EQ(answers[0].kind, AccountKind::User);
    EXPECT_FALSE(answers[1].Resolved());
    EXPECT_EQ(answers[1].error, kAccountNotMapped);
    EXPECT_EQ(answers[1].sid, kGone);
    EXPECT_EQ(answers[2].FullName(), "HOST\\pupil");
    EXPECT_EQ(answers[2].sid, kPupil);
    EXPECT_EQ(accounts->SidLookUps(), (std::map<std::string, int>{{kPupil, 1}, {kTeacher, 1}, {kGone, 1}}));
}

TEST(LookUpSidsUntil, LeavesASidNotAnsweredByTheDeadlineAndItsLateAnswerReachesNothing) {
    auto accounts = std::make_shared<FakeAccounts>(Accounts());
    accounts->Hold(kTeacher);
    const std::weak_ptr<FakeAccounts> watched = accounts;
    const std::vector<AccountAnswer> answers = LookUpSidsUntil({kPupil, kTeacher}, accounts, Soon());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].FullName(), "HOST\\pupil");
    EXPECT_EQ(answers[1].error, kAnswerTooLate);
    EXPECT_EQ(answers[1].sid, kTeacher);
    EXPECT_EQ(answers[1].name, "");

    accounts->Release();
    accounts.reset();
    // The held thread owns the look-up until it has put its answer where the caller no longer looks.
    for (int i = 0; i < 3000 && !watched.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(watched.expired()) << "the late look-up never finished";
    EXPECT_EQ(answers[1].error, kAnswerTooLate);
    EXPECT_EQ(answers[1].name, "");
}

// More SIDs hang than the look-up starts workers for at first, ahead of two that answer at once.
TEST(LookUpSidsUntil, SidsThatHangDoNotHoldBackTheOthers) {
    auto accounts = std::make_shared<FakeAccounts>(Accounts());
    std::vector<std::string> sids;
    for (int rid = 2001; rid <= 2008; ++rid) {
        sids.push_back("S-1-5-21-4-5-6-" + std::to_string(rid));
        accounts->Hold(sids.back());
    }
    sids.push_back(kPupil);
    sids.push_back(kTeacher);
    const std::vector<AccountAnswer> answers = LookUpSidsUntil(sids, accounts, Soon());
    ASSERT_EQ(answers.size(), sids.size());
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(answers[i].error, kAnswerTooLate) << sids[i];
    EXPECT_EQ(answers[8].FullName(), "HOST\\pupil");
    EXPECT_EQ(answers[9].FullName(), "HOST\\teacher");
    for (const auto& [sid, times] : accounts->SidLookUps()) EXPECT_EQ(times, 1) << sid;
    accounts->Release();
}

class ThrowingLookup final : public AccountLookup {
public:
    AccountAnswer BySid(const std::string& sid) const override {
        if (sid == kTeacher) throw std::runtime_error("the look-up broke");
        return FakeAccounts(Accounts()).BySid(sid);
    }
    AccountAnswer ByName(const std::string&) const override { return {}; }
};

TEST(LookUpSidsUntil, ALookUpThatThrowsIsASidThatDidNotResolve) {
    const std::vector<AccountAnswer> answers =
        LookUpSidsUntil({kTeacher, kPupil}, std::make_shared<ThrowingLookup>(), Soon());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].Resolved());
    EXPECT_EQ(answers[0].sid, kTeacher);
    EXPECT_EQ(answers[1].FullName(), "HOST\\pupil");
}

}  // namespace
}  // namespace regtweak::test
