#pragma once
// Deciding administrator membership from a token's group list, apart from reading the token, so that
// every kind of list can be tried without a token that holds it.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace regtweak {

// A security identifier in its binary form: revision 1, the count of sub-authorities, the 48-bit
// identifier authority big-endian, then each sub-authority as a little-endian 32-bit number.
using SidBytes = std::span<const std::uint8_t>;

struct TokenGroup {
    SidBytes sid;
    std::uint32_t attributes = 0;  // SE_GROUP_ENABLED, SE_GROUP_USE_FOR_DENY_ONLY, ...
};

// SE_GROUP_USE_FOR_DENY_ONLY, spelt out so that this header stays portable.
inline constexpr std::uint32_t kGroupUseForDenyOnly = 0x10;

// S-1-{authority}-{subAuthorities...}
std::vector<std::uint8_t> MakeSid(std::uint64_t authority,
                                  std::initializer_list<std::uint32_t> subAuthorities);

// The local Administrators group, S-1-5-32-544.
SidBytes AdministratorsSid();

// Whether the token is a member of the wanted group: an entry for that identifier that is not deny-only.
// A deny-only entry (a filtered token, as UAC gives an administrator who has not elevated) only ever
// takes access away, so it grants nothing an administrator's membership would: the program's namespace
// and the hives refuse such a token. An entry that is not a well-formed identifier matches nothing.
bool ListsGroup(std::span<const TokenGroup> groups, SidBytes wanted);
bool ListsAdministrators(std::span<const TokenGroup> groups);

}  // namespace regtweak
