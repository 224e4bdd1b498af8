// A copy of the program that ends on a fault with a hive mounted: mounts the file given under the name
// given, then ends as asked ("terminate", "abort" or "fault"). The test that starts it looks under
// HKEY_USERS afterwards.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/profiles/mounted_hive.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    // No crash dialog and no debugger waits for a click.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::wstring mode = argv[1];
    regtweak::MountedHive hive = regtweak::MountedHive::Load(argv[2], argv[3]);
    if (mode == L"terminate") std::terminate();
    if (mode == L"abort") std::abort();
    if (mode == L"fault") RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // Not 3: that is the code abort ends with.
    return 4;
}
