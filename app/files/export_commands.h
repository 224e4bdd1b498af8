#pragma once
// The two exports of the system menu: the window's state as a .reg file, and as the two Registry.pol
// files of a Group Policy object. They sit below a separator at the end of the system menu, so the
// window's own layout is untouched, and Alt+Space reaches them from the keyboard.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/chosen_setting.h"
#include "settings/form_port.h"

namespace regtweak {

// System-menu commands: below 0xF000 and with the low four bits clear, which Windows keeps for itself.
inline constexpr UINT kExportRegCommand = 0x1010;
inline constexpr UINT kExportPolicyCommand = 0x1020;
inline constexpr UINT kLoadFileCommand = 0x1040;

// Where the exports go: the standard save dialog and folder picker, or a test's answers.
class ExportDialogs {
public:
    virtual ~ExportDialogs() = default;
    ExportDialogs() = default;
    ExportDialogs(const ExportDialogs&) = delete;
    ExportDialogs& operator=(const ExportDialogs&) = delete;
    ExportDialogs(ExportDialogs&&) = delete;
    ExportDialogs& operator=(ExportDialogs&&) = delete;

    // A .reg file to write, UTF-8; nothing when the user cancels.
    virtual std::optional<std::string> ChooseRegFile(HWND owner) = 0;
    // The folder of a Group Policy object; nothing when the user cancels.
    virtual std::optional<std::string> ChoosePolicyFolder(HWND owner) = 0;
    // A .reg file or a Registry.pol to put into the window; nothing when the user cancels.
    virtual std::optional<std::string> ChooseFileToLoad(HWND owner) = 0;
    // Tells what an export or a loading did beyond the obvious (the files merged into, the values passed
    // over).
    virtual void Tell(HWND owner, std::string_view text) = 0;
};

class Win32ExportDialogs final : public ExportDialogs {
public:
    std::optional<std::string> ChooseRegFile(HWND owner) override;
    std::optional<std::string> ChoosePolicyFolder(HWND owner) override;
    std::optional<std::string> ChooseFileToLoad(HWND owner) override;
    void Tell(HWND owner, std::string_view text) override;
};

// Adds the separator, the two exports and "Загрузить из файла..." below them to the window's system menu.
void AddExportCommands(HWND window);

// The .reg export: the settings are chosen first, so a bad drive-letter box stops it before any dialog.
// Throws the range error, or std::runtime_error with the system's message when the file cannot be
// written; an earlier file stays as it was.
void ExportRegFile(HWND owner, const FormPort& form, ExportDialogs& dialogs);

// The Group Policy export: User\Registry.pol and Machine\Registry.pol in the chosen folder, the two
// subfolders made when missing. Files already there (a copy of a GPO's folder) are merged into as OK
// merges into a local policy: other programs' entries stay byte for byte. Throws as ExportRegFile, and
// with a message naming the file and the byte where reading stopped for a file that is not a policy
// file; then neither file is written. When a file was merged into, dialogs.Tell says which. policyMarks:
// the form shows a local policy, whose cleared marks are "Отключено" and are written as deletions; a
// registry's cleared marks get no entry at all.
void ExportPolicyFiles(HWND owner, const FormPort& form, ExportDialogs& dialogs, bool policyMarks = false);

// For WM_SYSCOMMAND: runs the export wParam names and returns true, or returns false for any other
// command, which then goes on to DefWindowProc.
bool HandleExportCommand(HWND window, WPARAM wParam, const FormPort& form, ExportDialogs& dialogs,
                         bool policyMarks);

}  // namespace regtweak
