#pragma once
// How the registry reads names and paths, shared by the stores that answer as it does: names compare
// without regard to case, and a path splits into names at its backslashes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_store.h"

namespace regtweak {

// The registry's own limit on one key name, in UTF-16 code units.
inline constexpr std::size_t kMaxKeyNameLength = 255;

// The form two names share when the registry takes them for the same: each UTF-16 unit upper-cased.
// Covers ASCII, Latin-1, Greek and Cyrillic, which is what the program's names and its tests use.
std::u16string FoldRegistryName(std::string_view name);
char16_t FoldRegistryUnit(char16_t unit);

// Splits a key path into its names as the registry does: a leading backslash is refused (kBadPathname),
// empty names between backslashes are skipped (so "A\\\\B" is "A\\B" and a trailing backslash changes
// nothing), and a name longer than the limit is refused (kInvalidParameter); parts then holds the names
// before it.
Status SplitRegistryPath(std::string_view path, std::vector<std::string_view>& parts);

}  // namespace regtweak
