#include <gtest/gtest.h>

#include "platform/security/admin_check.h"

namespace regtweak {
namespace {

constexpr std::uint32_t kEnabled = 0x4;    // SE_GROUP_ENABLED
constexpr std::uint32_t kDenyOnly = 0x10;  // SE_GROUP_USE_FOR_DENY_ONLY
constexpr std::uint32_t kMandatory = 0x1;  // SE_GROUP_MANDATORY

const std::vector<std::uint8_t> kAdministrators = MakeSid(5, {32, 544});
const std::vector<std::uint8_t> kUsers = MakeSid(5, {32, 545});
const std::vector<std::uint8_t> kEveryone = MakeSid(1, {0});
const std::vector<std::uint8_t> kDomainRid544 = MakeSid(5, {21, 1111, 2222, 3333, 544});
const std::vector<std::uint8_t> kOtherAuthority = MakeSid(16, {32, 544});
const std::vector<std::uint8_t> kTruncated(kAdministrators.begin(), kAdministrators.end() - 1);
const std::vector<std::uint8_t> kPrefixOnly = MakeSid(5, {32});

struct GroupsCase {
    const char* label;
    std::vector<TokenGroup> groups;
    bool admin;
};

class AdministratorsMembership : public ::testing::TestWithParam<GroupsCase> {};

TEST_P(AdministratorsMembership, FollowsTheListedIdentifiersOnly) {
    EXPECT_EQ(ListsAdministrators(GetParam().groups), GetParam().admin);
}

std::vector<TokenGroup> ManyGroupsThenAdministrators(std::uint32_t attributes) {
    // Far beyond 1024 bytes of TOKEN_GROUPS: 100 domain groups of 28 bytes each plus their entries.
    // Built once: the spans of every list made point into it.
    static const std::vector<std::vector<std::uint8_t>> sids = [] {
        std::vector<std::vector<std::uint8_t>> made;
        for (std::uint32_t rid = 1000; rid < 1100; ++rid) made.push_back(MakeSid(5, {21, 1, 2, 3, rid}));
        return made;
    }();
    std::vector<TokenGroup> groups;
    groups.reserve(sids.size() + 1);
    for (const auto& sid : sids) groups.push_back({sid, kEnabled});
    groups.push_back({kAdministrators, attributes});
    return groups;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AdministratorsMembership,
    ::testing::Values(
        GroupsCase{"First", {{kAdministrators, kEnabled}, {kUsers, kEnabled}}, true},
        GroupsCase{"Middle", {{kEveryone, kEnabled}, {kAdministrators, kEnabled}, {kUsers, 0}}, true},
        GroupsCase{"Last", {{kEveryone, kEnabled}, {kUsers, kEnabled}, {kAdministrators, 0}}, true},
        GroupsCase{"Disabled", {{kUsers, kEnabled}, {kAdministrators, kMandatory}}, true},
        // A filtered token (UAC before elevation) lists Administrators for deny only: no membership.
        GroupsCase{"DenyOnly", {{kUsers, kEnabled}, {kAdministrators, kDenyOnly}}, false},
        GroupsCase{"DenyOnlyEnabledBitsToo", {{kAdministrators, kDenyOnly | kEnabled | kMandatory}}, false},
        GroupsCase{"DenyOnlyThenMember", {{kAdministrators, kDenyOnly}, {kAdministrators, kEnabled}}, true},
        GroupsCase{"LongList", ManyGroupsThenAdministrators(kEnabled), true},
        GroupsCase{"LongListDenyOnly", ManyGroupsThenAdministrators(kDenyOnly), false},
        GroupsCase{"Empty", {}, false},
        GroupsCase{"UsersOnly", {{kUsers, kEnabled}, {kEveryone, kEnabled}}, false},
        GroupsCase{"DomainRid544", {{kDomainRid544, kEnabled}}, false},
        GroupsCase{"OtherAuthority", {{kOtherAuthority, kEnabled}}, false},
        GroupsCase{"BuiltinDomainOnly", {{kPrefixOnly, kEnabled}}, false},
        GroupsCase{"TruncatedEntry", {{kTruncated, kEnabled}}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MakeSid, LaysOutTheBinaryForm) {
    EXPECT_EQ(kAdministrators,
              (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0}));
    EXPECT_EQ(MakeSid(0x010203040506, {}), (std::vector<std::uint8_t>{1, 0, 1, 2, 3, 4, 5, 6}));
}

TEST(ListsGroup, ComparesOnlyTheIdentifiersOwnBytes) {
    // Bytes past an identifier's own length (a buffer larger than the identifier) do not matter.
    std::vector<std::uint8_t> padded = kAdministrators;
    padded.push_back(0xAB);
    const std::vector<TokenGroup> groups{{padded, 0}};
    EXPECT_TRUE(ListsAdministrators(groups));
    EXPECT_FALSE(ListsGroup(groups, kTruncated));
}

}  // namespace
}  // namespace regtweak
