// Two functions Windows 7 SP1 lacks: GetDpiForWindow from the import table, which stops the exe from
// starting there, and OpenThemeDataForDpi delay-loaded, which ends it at its first call. With the
// runtime alone it also imports far fewer functions than the program.
#include <windows.h>

#include <uxtheme.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const UINT dpi = GetDpiForWindow(HWND_DESKTOP);
    return static_cast<int>(OpenThemeDataForDpi(HWND_DESKTOP, L"BUTTON", dpi) != nullptr);
}
