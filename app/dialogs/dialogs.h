#pragma once
// The modal dialogs the window opens. The program shows the Windows ones (win32_dialogs.h); window
// tests answer them from a fake without running a modal loop.

#include <windows.h>

#include <cstddef>
#include <optional>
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
    // A question with the buttons Yes and No, the application title as caption; true for Yes.
    virtual bool AskYesNo(HWND owner, std::string_view question) = 0;
    // "Выбор пользователя": the entries in a list, the current one selected, "OK" and "Отмена". The index
    // of the entry chosen (OK, Enter or a double-click), nothing when cancelled.
    virtual std::optional<std::size_t> ChooseUser(HWND owner, const std::vector<std::string>& entries,
                                                  std::size_t current) = 0;
};

}  // namespace regtweak
