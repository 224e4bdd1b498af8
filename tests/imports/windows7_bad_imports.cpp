// Two functions Windows 7 SP1 lacks: GetDpiForWindow from the import table, which stops the exe from
// starting there, and OpenThemeDataForDpi delay-loaded, which ends it at its first call. With the
// runtime alone it also imports far fewer functions than the program.
// The build declares only what Windows 7 SP1 has; this exe is made to import what it lacks, so it asks the
// headers for Windows 10's declarations.
#undef _WIN32_WINNT
#undef WINVER
#define _WIN32_WINNT 0x0A00
#define WINVER 0x0A00
#include <windows.h>

#include <uxtheme.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const UINT dpi = GetDpiForWindow(HWND_DESKTOP);
    return static_cast<int>(OpenThemeDataForDpi(HWND_DESKTOP, L"BUTTON", dpi) != nullptr);
}
