#include "platform/security/admin_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace regtweak {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kRevision = 1;
constexpr std::size_t kMaxSubAuthorities = 15;

// The identifier's own length, or none when the bytes do not hold a well-formed one.
std::optional<std::size_t> SidLength(SidBytes sid) {
    if (sid.size() < kHeaderSize || sid[0] != kRevision || sid[1] > kMaxSubAuthorities) return std::nullopt;
    const std::size_t length = kHeaderSize + 4 * std::size_t{sid[1]};
    if (sid.size() < length) return std::nullopt;
    return length;
}

}  // namespace

std::vector<std::uint8_t> MakeSid(std::uint64_t authority,
                                  std::initializer_list<std::uint32_t> subAuthorities) {
    std::vector<std::uint8_t> sid{kRevision, static_cast<std::uint8_t>(subAuthorities.size())};
    for (int shift = 40; shift >= 0; shift -= 8) sid.push_back(static_cast<std::uint8_t>(authority >> shift));
    for (const std::uint32_t sub : subAuthorities)
        for (int shift = 0; shift < 32; shift += 8) sid.push_back(static_cast<std::uint8_t>(sub >> shift));
    return sid;
}

SidBytes AdministratorsSid() {
    static const std::vector<std::uint8_t> sid = MakeSid(5, {32, 544});
    return sid;
}

bool ListsGroup(std::span<const TokenGroup> groups, SidBytes wanted) {
    const auto wantedLength = SidLength(wanted);
    if (!wantedLength) return false;
    return std::any_of(groups.begin(), groups.end(), [&](const TokenGroup& group) {
        if ((group.attributes & kGroupUseForDenyOnly) != 0) return false;
        const auto length = SidLength(group.sid);
        return length == wantedLength &&
               std::equal(wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(*length),
                          group.sid.begin());
    });
}

bool ListsAdministrators(std::span<const TokenGroup> groups) {
    return ListsGroup(groups, AdministratorsSid());
}

}  // namespace regtweak
