#include <gtest/gtest.h>

#include "platform/security/admin_check.h"

namespace regtweak {
namespace {

constexpr std::uint32_t kEnabled = 0x4;    // SE_GROUP_ENABLED
constexpr std::uint32_t kDenyOnly = 0x10;  // SE_GROUP_USE_FOR_DENY_ONLY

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

std::vector<TokenGroup> ManyGroupsThenAdministrators() {
    // Far beyond 1024 bytes of TOKEN_GROUPS: 100 domain groups of 28 bytes each plus their entries.
    static std::vector<std::vector<std::uint8_t>> sids;
    for (std::uint32_t rid = 1000; rid < 1100; ++rid) sids.push_back(MakeSid(5, {21, 1, 2, 3, rid}));
    std::vector<TokenGroup> groups;
    groups.reserve(sids.size() + 1);
    for (const auto& sid : sids) groups.push_back({sid, kEnabled});
    groups.push_back({kAdministrators, kDenyOnly});
    return groups;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AdministratorsMembership,
    ::testing::Values(
        GroupsCase{"First", {{kAdministrators, kEnabled}, {kUsers, kEnabled}}, true},
        GroupsCase{"Middle", {{kEveryone, kEnabled}, {kAdministrators, kEnabled}, {kUsers, 0}}, true},
        GroupsCase{"Last", {{kEveryone, kEnabled}, {kUsers, kEnabled}, {kAdministrators, 0}}, true},
        GroupsCase{"DenyOnly", {{kUsers, kEnabled}, {kAdministrators, kDenyOnly}}, true},
        GroupsCase{"LongList", ManyGroupsThenAdministrators(), true}, GroupsCase{"Empty", {}, false},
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
