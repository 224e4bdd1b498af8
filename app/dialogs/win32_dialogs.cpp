#include "app/dialogs/win32_dialogs.h"

#include <windows.h>

#include <shobjidl.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "app/dialogs/file_dialog.h"
#include "app/dialogs/user_choice_dialog.h"
#include "app/win32/com_ptr.h"
#include "app/win32/com_scope.h"
#include "app/win32/system_library.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

void CheckHr(HRESULT hr) {
    if (FAILED(hr)) throw std::runtime_error(SystemMessage(static_cast<std::uint32_t>(hr)));
}

}  // namespace

void Win32Dialogs::ShowMessage(std::string_view text) {
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(title_).c_str(), MB_OK | MB_TASKMODAL);
}

void Win32Dialogs::ShowError(std::string_view text) {
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(title_).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void Win32Dialogs::Tell(HWND owner, std::string_view text) {
    MessageBoxW(owner, Widen(text).c_str(), Widen(title_).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool Win32Dialogs::AskYesNo(HWND owner, std::string_view question) {
    return MessageBoxW(owner, Widen(question).c_str(), Widen(title_).c_str(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

std::optional<std::size_t> Win32Dialogs::ChooseUser(HWND owner, const std::vector<std::string>& entries,
                                                    std::size_t current) {
    return ShowUserChoiceDialog(owner, entries, current);
}

OpenDialogResult Win32Dialogs::ChooseFiles(HWND owner, const FileDialogRequest& request) {
    return RunFileDialog(owner, request);
}

std::optional<std::string> Win32Dialogs::ChooseFolder(HWND owner, std::string_view title) {
    const ComScope com;
    IFileOpenDialog* raw = nullptr;
    const auto createInstance = ComLibrary().Get<decltype(CoCreateInstance)>("CoCreateInstance");
    CheckHr(createInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw)));
    const ComPtr<IFileOpenDialog> dialog(raw);
    FILEOPENDIALOGOPTIONS options = 0;
    CheckHr(dialog->GetOptions(&options));
    CheckHr(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST));
    CheckHr(dialog->SetTitle(Widen(title).c_str()));
    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
    CheckHr(shown);
    IShellItem* rawItem = nullptr;
    CheckHr(dialog->GetResult(&rawItem));
    const ComPtr<IShellItem> item(rawItem);
    PWSTR path = nullptr;
    CheckHr(item->GetDisplayName(SIGDN_FILESYSPATH, &path));
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(
        path, ComLibrary().Get<decltype(CoTaskMemFree)>("CoTaskMemFree"));
    return Narrow(path);
}

}  // namespace regtweak
