#pragma once
// The two exports of the system menu: the window's state as a .reg file, and as the two Registry.pol
// files of a Group Policy object. They sit below a separator at the end of the system menu, so the
// window's own layout is untouched, and Alt+Space reaches them from the keyboard.

#include <windows.h>

#include <optional>
#include <string>

#include "app/dialogs/dialogs.h"
#include "settings/chosen_setting.h"
#include "settings/form_port.h"
#include "settings/target.h"

namespace regtweak {

// System-menu commands: below 0xF000 and with the low four bits clear, which Windows keeps for itself.
inline constexpr UINT kExportRegCommand = 0x1010;
inline constexpr UINT kExportPolicyCommand = 0x1020;
inline constexpr UINT kLoadFileCommand = 0x1040;

// Adds the separator, the two exports and "Загрузить из файла..." below them to the window's system menu.
void AddExportCommands(HWND window);

// The file "Загрузить из файла..." opens: a .reg file or a Registry.pol; nothing when the user cancels.
// Throws std::runtime_error with the dialog's error code when it cannot be shown.
std::optional<std::string> ChooseFileToLoad(HWND owner, Dialogs& dialogs);

// The .reg export of the window showing a target of that kind (state_files.h writes it): the settings are
// chosen first, so a bad drive-letter box stops it before any dialog. Throws the range error, or
// std::runtime_error with the system's message when the file cannot be written; an earlier file stays as
// it was.
void ExportRegFile(HWND owner, const FormPort& form, Dialogs& dialogs, TargetKind kind);

// The Group Policy export: User\Registry.pol and Machine\Registry.pol in the chosen folder, merged into
// the files already there (state_files.h). Throws as ExportRegFile, and with a message naming the file and
// the byte where reading stopped for a file that is not a policy file; then neither file is written. When
// a file was merged into, dialogs.Tell says which. A local policy's cleared marks are "Отключено" and are
// written as deletions; a registry's get no entry at all.
void ExportPolicyFiles(HWND owner, const FormPort& form, Dialogs& dialogs, TargetKind kind);

// For WM_SYSCOMMAND: runs the export wParam names and returns true, or returns false for any other
// command, which then goes on to DefWindowProc.
bool HandleExportCommand(HWND window, WPARAM wParam, const FormPort& form, Dialogs& dialogs, TargetKind kind);

}  // namespace regtweak
