#pragma once
// The settings Microsoft documents as having no effect from some version of Windows on, and what the
// window and the runs without one say of them there. Only settings with a clear statement are listed
// (docs/ names the source); a setting Microsoft says nothing about is said nothing about.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "settings/catalogue.h"

namespace regtweak {

// As RtlGetVersion reports it.
struct WindowsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;

    friend bool operator<(const WindowsVersion& a, const WindowsVersion& b) {
        return std::tie(a.major, a.minor, a.build) < std::tie(b.major, b.minor, b.build);
    }
};

// Whether Microsoft documents the setting as working on that version.
bool DocumentedToWork(const Setting& setting, WindowsVersion version);

// The pane's and the accessible description's line for the setting at index in list; empty where it works.
std::string_view VersionNote(List list, int index, WindowsVersion version);

// What a run without a window says when it writes the setting on such a version; empty where it works.
std::string IneffectiveSettingWarning(const Setting& setting, WindowsVersion version);

}  // namespace regtweak
