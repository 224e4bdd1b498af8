#pragma once
// The version of Windows the program runs on, as the kernel reports it: RtlGetVersion, looked up in
// ntdll at run time, answers the real version whatever the manifest declares, where GetVersionExW
// answers the newest version the manifest names.

#include "settings/documented_versions.h"

namespace regtweak {

// All zero when ntdll has no RtlGetVersion, which no supported Windows lacks.
WindowsVersion RunningWindowsVersion();

}  // namespace regtweak
