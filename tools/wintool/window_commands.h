#pragma once
// What a window shows, seen from another process. Every call into the observed program has a timeout,
// so a hung program makes a command fail instead of hanging the test that runs it.

#include <string>

namespace wintool {

// Each returns the process exit status: 0 done, 1 not found or timed out.
int WaitWindow(const std::wstring& title, double seconds);
int DumpTexts(const std::wstring& title);
int WaitMessageBox(const std::wstring& title, double seconds);
int PressButton(const std::wstring& title, const std::wstring& buttonText);
// Asks the window to close, as its title bar's close button does.
int CloseWindow(const std::wstring& title);
// Tells the window the session ends, as Windows does at logoff: WM_QUERYENDSESSION, then WM_ENDSESSION
// with its answer. Prints the answer (1: may end).
int EndSession(const std::wstring& title);
// Keeps a hidden window of that title for the given time. Under Wine the desktop process lives as long
// as a window does, and a new one writes below HKLM's Control key, which a test may have made read-only.
int HoldDesktop(const std::wstring& title, double seconds);

}  // namespace wintool
