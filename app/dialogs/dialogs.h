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

// The kinds of file a file dialog lists, in the order of its filter box: a name such as "Программы" and
// its patterns such as "*.com;*.exe".
struct FileFilter {
    std::string name;
    std::string patterns;
};

struct FileDialogRequest {
    enum class Mode { Open, OpenSeveral, Save };
    Mode mode = Mode::Open;
    std::vector<FileFilter> filters;
    std::string initialFile;  // the file-name field's first text
    std::string extension;    // Save: added to a name typed without one
};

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
    // A message about what a command did beyond the obvious (the files merged into, the values passed
    // over): the information icon, the application title as caption, "OK".
    virtual void Tell(HWND owner, std::string_view text) = 0;
    // The standard file-open or file-save dialog (file_dialog.h); several files only for OpenSeveral.
    virtual OpenDialogResult ChooseFiles(HWND owner, const FileDialogRequest& request) = 0;
    // The standard folder picker with its title; nothing when the user cancels. Throws std::runtime_error
    // with the system's message when it cannot be shown.
    virtual std::optional<std::string> ChooseFolder(HWND owner, std::string_view title) = 0;
    // A question with the buttons Yes and No, the application title as caption; true for Yes.
    virtual bool AskYesNo(HWND owner, std::string_view question) = 0;
    // "Выбор пользователя": the entries in a list, the current one selected, "OK" and "Отмена". The index
    // of the entry chosen (OK, Enter or a double-click), nothing when cancelled.
    virtual std::optional<std::size_t> ChooseUser(HWND owner, const std::vector<std::string>& entries,
                                                  std::size_t current) = 0;
};

}  // namespace regtweak
