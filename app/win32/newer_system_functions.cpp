#include "app/win32/newer_system_functions.h"

#include <string>

namespace regtweak {

namespace {

template <typename Function>
Function LookUp(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    // Through void(*)(), the generic function pointer type, which any function pointer converts from and
    // back without a warning about incompatible types.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

NewerSystemFunctions LookUpNewerSystemFunctions(HMODULE kernel32, HMODULE user32) {
    NewerSystemFunctions functions;
    functions.setDefaultDllDirectories =
        LookUp<decltype(functions.setDefaultDllDirectories)>(kernel32, "SetDefaultDllDirectories");
    functions.getDpiForWindow = LookUp<decltype(functions.getDpiForWindow)>(user32, "GetDpiForWindow");
    return functions;
}

const NewerSystemFunctions& SystemFunctions() {
    static const NewerSystemFunctions functions =
        LookUpNewerSystemFunctions(GetModuleHandleW(L"kernel32.dll"), GetModuleHandleW(L"user32.dll"));
    return functions;
}

void RestrictDllSearch(const NewerSystemFunctions& functions) {
    if (functions.setDefaultDllDirectories != nullptr &&
        functions.setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return;
    }
    // An empty folder, not none: it takes the current folder out of the search, where none puts it back.
    functions.setDllDirectory(L"");
}

HMODULE LoadSystem32Library(const wchar_t* fileName, const NewerSystemFunctions& functions) {
    std::wstring path(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    if (length == 0 || length >= path.size()) return nullptr;
    path.resize(length);
    path += L'\\';
    path += fileName;
    // Without the search flags, a full path with the altered search order looks for the library's own
    // dependencies in its folder, System32, first.
    const DWORD flags = functions.setDefaultDllDirectories != nullptr ? LOAD_LIBRARY_SEARCH_SYSTEM32
                                                                      : LOAD_WITH_ALTERED_SEARCH_PATH;
    return LoadLibraryExW(path.c_str(), nullptr, flags);
}

UINT WindowDpi(HWND window, const NewerSystemFunctions& functions) {
    if (functions.getDpiForWindow != nullptr) {
        const UINT dpi = functions.getDpiForWindow(window);
        if (dpi != 0) return dpi;
    }
    return SystemDpi();
}

UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace regtweak
