#pragma once
// The standard file-open and file-save dialogs (comdlg32, loaded on first use), filled and run in one
// place for every file the program asks for.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialogs.h"

namespace regtweak {

// The filter text the dialog reads: name, patterns, each ended by a zero, and a zero after the last.
std::wstring FilterText(const std::vector<FileFilter>& filters);

// Open and Save: one full path; OpenSeveral: every file chosen, in the dialog's order. A choice too large
// for the buffer opens the dialog again with a larger one. Failed carries CommDlgExtendedError.
OpenDialogResult RunFileDialog(HWND owner, const FileDialogRequest& request);

// The paths a file dialog chose, none when the user cancelled. A dialog that could not be shown throws
// std::runtime_error with failure and the dialog's error code.
std::vector<std::string> ChosenPaths(const OpenDialogResult& result, std::string_view failure);

}  // namespace regtweak
