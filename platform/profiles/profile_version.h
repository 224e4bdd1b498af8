#pragma once
// The suffix Windows appends to a CentralProfile folder's name, by the running version, as Microsoft's
// "Create mandatory user profiles" lists it: .V2 for Windows 7, .V3 for Windows 8, .V4 for Windows 8.1,
// .V5 for Windows 10 1507 and 1511, .V6 for Windows 10 1607 and later (Windows 11 included).

#include <cstdint>
#include <string_view>

namespace regtweak {

struct SystemVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

// Windows 10 1607, the first build whose profiles are .V6.
inline constexpr std::uint32_t kAnniversaryUpdateBuild = 14393;

constexpr std::string_view ProfileVersionSuffix(SystemVersion version) {
    if (version.major > 10 || (version.major == 10 && version.build >= kAnniversaryUpdateBuild)) return ".V6";
    if (version.major == 10) return ".V5";
    if (version.major == 6 && version.minor >= 3) return ".V4";
    if (version.major == 6 && version.minor == 2) return ".V3";
    return ".V2";
}

}  // namespace regtweak
