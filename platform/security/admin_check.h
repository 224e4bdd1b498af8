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
    std::uint32_t attributes = 0;  // enabled, deny-only, ...: membership does not depend on them
};

// S-1-{authority}-{subAuthorities...}
std::vector<std::uint8_t> MakeSid(std::uint64_t authority,
                                  std::initializer_list<std::uint32_t> subAuthorities);

// The local Administrators group, S-1-5-32-544.
SidBytes AdministratorsSid();

// Whether any group, whatever its attributes, is the wanted identifier. An entry that is not a
// well-formed identifier matches nothing.
bool ListsGroup(std::span<const TokenGroup> groups, SidBytes wanted);
bool ListsAdministrators(std::span<const TokenGroup> groups);

}  // namespace regtweak
