#include "app/dialogs/win32_dialogs.h"

#include <windows.h>

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "app/dialogs/open_file_names.h"
#include "app/dialogs/user_choice_dialog.h"
#include "app/win32/system_library.h"
#include "platform/text/win32_text.h"

namespace regtweak {

namespace {

// Room for hundreds of files with long names in a deep folder; a choice that is larger still makes
// the dialog report FNERR_BUFFERTOOSMALL, and it opens again with a larger buffer.
constexpr DWORD kInitialFileBuffer = 1u << 18;
constexpr DWORD kLargestFileBuffer = 1u << 26;

std::wstring ProgramsFilter() {
    std::wstring filter = Widen("Программы");
    filter += L'\0';
    filter += L"*.com;*.exe";
    filter += L'\0';
    filter += L'\0';
    return filter;
}

}  // namespace

void Win32Dialogs::ShowMessage(std::string_view text) {
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(title_).c_str(), MB_OK | MB_TASKMODAL);
}

void Win32Dialogs::ShowError(std::string_view text) {
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(title_).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

bool Win32Dialogs::AskYesNo(HWND owner, std::string_view question) {
    return MessageBoxW(owner, Widen(question).c_str(), Widen(title_).c_str(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

std::optional<std::size_t> Win32Dialogs::ChooseUser(HWND owner, const std::vector<std::string>& entries,
                                                    std::size_t current) {
    return ShowUserChoiceDialog(owner, entries, current);
}

OpenDialogResult Win32Dialogs::OpenPrograms(HWND owner, std::string_view initialFile) {
    const std::wstring filter = ProgramsFilter();
    const std::wstring initial = Widen(initialFile);
    for (DWORD size = kInitialFileBuffer;; size *= 4) {
        std::wstring buffer(size, L'\0');
        std::copy_n(initial.begin(), std::min<std::size_t>(initial.size(), size - 1), buffer.begin());

        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = size;
        ofn.Flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_ENABLESIZING | OFN_EXPLORER;
        if (CommonDialogLibrary().Get<decltype(GetOpenFileNameW)>("GetOpenFileNameW")(&ofn)) {
            OpenDialogResult result{OpenDialogResult::Outcome::Chosen, {}, 0};
            for (const std::wstring& path : SplitChosenFiles(buffer, ofn.nFileOffset)) {
                result.paths.push_back(Narrow(path));
            }
            return result;
        }
        const DWORD error =
            CommonDialogLibrary().Get<decltype(CommDlgExtendedError)>("CommDlgExtendedError")();
        if (error == 0) return {OpenDialogResult::Outcome::Cancelled, {}, 0};
        if (error != FNERR_BUFFERTOOSMALL || size >= kLargestFileBuffer) {
            return {OpenDialogResult::Outcome::Failed, {}, error};
        }
    }
}

}  // namespace regtweak
