#include "app/files/export_commands.h"

#include <commdlg.h>
#include <shobjidl.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/start/application.h"
#include "app/win32/com_ptr.h"
#include "app/win32/com_scope.h"
#include "app/win32/hex_code.h"
#include "app/win32/system_library.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_contents.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "settings/export_plan.h"
#include "settings/pol_export.h"
#include "settings/reg_export.h"

namespace regtweak {
namespace {

// The filter is pairs of zero-terminated texts ended by an empty one.
std::wstring RegFilter() {
    return Widen("Файлы реестра (*.reg)") + std::wstring(L"\0*.reg\0\0", 8);
}

// What "Загрузить из файла..." opens: the files the two exports write.
std::wstring LoadFilter() {
    return Widen("Файлы реестра и политики (*.reg; *.pol)") + std::wstring(L"\0*.reg;*.pol\0", 13) +
           Widen("Все файлы (*.*)") + std::wstring(L"\0*.*\0\0", 6);
}

// The standard save or open dialog, loaded from comdlg32 on first use; nothing when the user cancels.
std::optional<std::string> ChooseFile(HWND owner, const std::wstring& filter, DWORD flags,
                                      const wchar_t* extension, const char* function,
                                      std::string_view failure) {
    std::wstring buffer(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = extension;
    ofn.Flags = flags | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!CommonDialogLibrary().Get<decltype(GetOpenFileNameW)>(function)(&ofn)) {
        const DWORD error =
            CommonDialogLibrary().Get<decltype(CommDlgExtendedError)>("CommDlgExtendedError")();
        if (error != 0) throw std::runtime_error(std::string(failure) + " (код " + HexCode(error) + ")");
        return std::nullopt;
    }
    return Narrow(buffer.c_str());
}

void CheckHr(HRESULT hr) {
    if (FAILED(hr)) throw std::runtime_error(SystemMessage(static_cast<std::uint32_t>(hr)));
}

void MakeFolder(const std::string& path) {
    if (!CreateDirectoryW(Widen(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        throw std::runtime_error(SystemMessage(GetLastError()));
    }
}

std::string Joined(const std::string& folder, std::string_view name) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + std::string(name);
    return folder + "\\" + std::string(name);
}

// A file written into a subfolder made when missing.
void WriteInto(const std::string& folder, const std::string& path, const PolicyOutput& file) {
    MakeFolder(folder);
    WriteFileAtomicallyInPieces(path, file.Pieces());
}

}  // namespace

void Win32ExportDialogs::Tell(HWND owner, std::string_view text) {
    MessageBoxW(owner, Widen(text).c_str(), Widen(CurrentApplicationTitle()).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

std::optional<std::string> Win32ExportDialogs::ChooseRegFile(HWND owner) {
    return ChooseFile(owner, RegFilter(), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, L"reg", "GetSaveFileNameW",
                      "Не удалось открыть окно сохранения файла");
}

std::optional<std::string> Win32ExportDialogs::ChooseFileToLoad(HWND owner) {
    return ChooseFile(owner, LoadFilter(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, nullptr, "GetOpenFileNameW",
                      "Не удалось открыть окно выбора файла");
}

std::optional<std::string> Win32ExportDialogs::ChoosePolicyFolder(HWND owner) {
    const ComScope com;
    IFileOpenDialog* raw = nullptr;
    const auto createInstance = ComLibrary().Get<decltype(CoCreateInstance)>("CoCreateInstance");
    CheckHr(createInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw)));
    const ComPtr<IFileOpenDialog> dialog(raw);
    FILEOPENDIALOGOPTIONS options = 0;
    CheckHr(dialog->GetOptions(&options));
    CheckHr(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST));
    CheckHr(dialog->SetTitle(Widen("Папка объекта групповой политики").c_str()));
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

void AddExportCommands(HWND window) {
    const HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kExportRegCommand, Widen("Сохранить как REG-файл...").c_str());
    AppendMenuW(menu, MF_STRING, kExportPolicyCommand, Widen("Сохранить для групповой политики...").c_str());
    AppendMenuW(menu, MF_STRING, kLoadFileCommand, Widen("Загрузить из файла...").c_str());
}

void ExportRegFile(HWND owner, const FormPort& form, ExportDialogs& dialogs) {
    const std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    const std::optional<std::string> path = dialogs.ChooseRegFile(owner);
    if (!path) return;
    WriteFileAtomically(*path, RegFileBytes(chosen));
}

void ExportPolicyFiles(HWND owner, const FormPort& form, ExportDialogs& dialogs, bool policyMarks) {
    std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    if (!policyMarks) LeaveClearedUnstated(chosen);
    const std::optional<std::string> folder = dialogs.ChoosePolicyFolder(owner);
    if (!folder) return;
    const std::string userFolder = Joined(*folder, "User");
    const std::string machineFolder = Joined(*folder, "Machine");
    const std::string userPath = Joined(userFolder, "Registry.pol");
    const std::string machinePath = Joined(machineFolder, "Registry.pol");
    // Both files are read whole before either is written.
    std::optional<std::vector<std::uint8_t>> userBytes = ReadFileIfPresent(userPath);
    std::optional<std::vector<std::uint8_t>> machineBytes = ReadFileIfPresent(machinePath);
    const bool userExisted = userBytes.has_value();
    const bool machineExisted = machineBytes.has_value();
    const PolicyFileWrites writes = ExportIntoPolicyFiles({userPath, std::move(userBytes)},
                                                          {machinePath, std::move(machineBytes)}, chosen);
    if (writes.user) WriteInto(userFolder, userPath, *writes.user);
    if (writes.machine) WriteInto(machineFolder, machinePath, *writes.machine);
    std::string merged;
    for (const auto& [path, existed] :
         {std::pair{&userPath, userExisted}, std::pair{&machinePath, machineExisted}}) {
        if (existed) merged += "\n" + *path;
    }
    if (!merged.empty()) {
        dialogs.Tell(owner,
                     "Папка уже содержала файлы политики. Настройки программы записаны в них, остальные "
                     "записи этих файлов сохранены без изменений:" +
                         merged);
    }
}

bool HandleExportCommand(HWND window, WPARAM wParam, const FormPort& form, ExportDialogs& dialogs,
                         bool policyMarks) {
    switch (static_cast<UINT>(wParam & 0xFFF0)) {
        case kExportRegCommand:
            ExportRegFile(window, form, dialogs);
            return true;
        case kExportPolicyCommand:
            ExportPolicyFiles(window, form, dialogs, policyMarks);
            return true;
        default:
            return false;
    }
}

}  // namespace regtweak
