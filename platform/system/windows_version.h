#pragma once
// The version of Windows the program runs on, as the kernel reports it. The value is portable; asking the
// system for it is Windows only.

#include <cstdint>
#include <tuple>

namespace regtweak {

struct WindowsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;

    friend bool operator<(const WindowsVersion& a, const WindowsVersion& b) {
        return std::tie(a.major, a.minor, a.build) < std::tie(b.major, b.minor, b.build);
    }
};

// RtlGetVersion, looked up in ntdll at run time, answers the real version whatever the manifest
// declares, where GetVersionExW answers the newest version the manifest names. All zero when ntdll has
// no RtlGetVersion, which no supported Windows lacks.
WindowsVersion RunningWindowsVersion();

}  // namespace regtweak
