#pragma once
// The modal dialogs the window opens. The program shows the Windows ones (win32_dialogs.h); window
// tests answer them from a fake without running a modal loop.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace regtweak {

struct OpenDialogResult {
    enum class Outcome { Chosen, Cancelled, Failed };
    Outcome outcome = Outcome::Cancelled;
    std::vector<std::string> paths;  // Chosen: full paths in the dialog's order
    DWORD errorCode = 0;             // Failed: CommDlgExtendedError
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    Dialogs(Dialogs&&) = delete;
    Dialogs& operator=(Dialogs&&) = delete;

    // The one-button message dialog: the application title as caption, no icon, "OK".
    virtual void ShowMessage(std::string_view text) = 0;
    // The error box: error icon, the application title as caption, text as given.
    virtual void ShowError(std::string_view text) = 0;
    // The file-open dialog of the Add button ("Программы", *.com;*.exe, several files at once), its
    // file-name field starting with initialFile.
    virtual OpenDialogResult OpenPrograms(HWND owner, std::string_view initialFile) = 0;
};

}  // namespace regtweak
