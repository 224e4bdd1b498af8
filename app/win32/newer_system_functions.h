#pragma once
// The system functions the program uses that Windows 7 SP1 lacks, or lacks without an update. Importing
// one would stop the exe from starting at all there, so each is looked up at run time in the module
// already loaded, and each has a fallback that gives the same window. scripts/check-imports keeps any
// of them from coming back as an import.

#include <windows.h>

namespace regtweak {

// The build declares only what Windows 7 SP1 has (_WIN32_WINNT 0x0601), so that a direct call of a newer
// function fails to compile: the types of the newer ones are written here, from their documentation,
// instead of taken from the headers' declarations.
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD directoryFlags);
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND window);

struct NewerSystemFunctions {
    // kernel32: Windows 8, or 7 SP1 with KB2533623, which also brings the LOAD_LIBRARY_SEARCH_* flags.
    SetDefaultDllDirectoriesFunction setDefaultDllDirectories = nullptr;
    // user32: Windows 10 version 1607.
    GetDpiForWindowFunction getDpiForWindow = nullptr;
    // kernel32 since Windows XP SP1, so imported: the DLL search's fallback, held here so that a test can
    // see what the fallback asks of it.
    decltype(&::SetDllDirectoryW) setDllDirectory = &::SetDllDirectoryW;
};

// What kernel32 and user32 export of them; a module without them gives a system that lacks them.
NewerSystemFunctions LookUpNewerSystemFunctions(HMODULE kernel32, HMODULE user32);
// Looked up once in the process's own kernel32 and user32.
const NewerSystemFunctions& SystemFunctions();

// Before anything loads a DLL: the folder the exe was started from and the current folder are never
// searched. Where the system cannot restrict the search to System32, the current folder is taken out
// and what the program loads itself is loaded by its full System32 path (LoadSystem32Library).
void RestrictDllSearch(const NewerSystemFunctions& functions = SystemFunctions());

// Loads fileName (e.g. L"comdlg32.dll") from System32, its dependencies from there too; null on failure
// with the error in GetLastError.
HMODULE LoadSystem32Library(const wchar_t* fileName,
                            const NewerSystemFunctions& functions = SystemFunctions());

// The DPI the window is laid out for: its monitor's where the system knows it per window, else the
// system DPI, which is what a window of Windows 7 and 8.1 starts with (8.1 then sends WM_DPICHANGED as
// Windows 10 does when it moves to a monitor of another density).
UINT WindowDpi(HWND window, const NewerSystemFunctions& functions = SystemFunctions());
UINT SystemDpi();

}  // namespace regtweak
