#pragma once
// The settings Microsoft documents as having no effect from some version of Windows on, and what the
// window and the runs without one say of them there. Only settings with a clear statement are listed
// (docs/ names the source); a setting Microsoft says nothing about is said nothing about.

#include <string>
#include <string_view>

#include "platform/system/windows_version.h"
#include "settings/catalogue.h"

namespace regtweak {

// Whether Microsoft documents the setting as working on that version.
bool DocumentedToWork(const Setting& setting, WindowsVersion version);

// The pane's and the accessible description's line for the setting at index in list; empty where it works.
std::string_view VersionNote(List list, int index, WindowsVersion version);

// What a run without a window says when it writes the setting on such a version; empty where it works.
std::string IneffectiveSettingWarning(const Setting& setting, WindowsVersion version);

}  // namespace regtweak
