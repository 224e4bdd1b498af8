#include "app/files/export_commands.h"

#include "app/dialogs/file_dialog.h"
#include "app/files/state_files.h"
#include "platform/files/paths.h"
#include "platform/text/win32_text.h"
#include "settings/export_plan.h"

namespace regtweak {
namespace {

// The path a single-file dialog gave; nothing when the user cancelled.
std::optional<std::string> ChosenFile(const OpenDialogResult& result, std::string_view failure) {
    const std::vector<std::string> paths = ChosenPaths(result, failure);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

}  // namespace

void AddExportCommands(HWND window) {
    const HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kExportRegCommand, Widen("Сохранить как REG-файл...").c_str());
    AppendMenuW(menu, MF_STRING, kExportPolicyCommand, Widen("Сохранить для групповой политики...").c_str());
    AppendMenuW(menu, MF_STRING, kLoadFileCommand, Widen("Загрузить из файла...").c_str());
}

std::optional<std::string> ChooseFileToLoad(HWND owner, Dialogs& dialogs) {
    // The files the two exports write.
    const FileDialogRequest request{
        FileDialogRequest::Mode::Open,
        {{"Файлы реестра и политики (*.reg; *.pol)", "*.reg;*.pol"}, {"Все файлы (*.*)", "*.*"}},
        {},
        {}};
    return ChosenFile(dialogs.ChooseFiles(owner, request), "Не удалось открыть окно выбора файла");
}

void ExportRegFile(HWND owner, const FormPort& form, Dialogs& dialogs, TargetKind kind) {
    const std::vector<ChosenSetting> chosen = ChooseForFile(form, kind, SavedFileKind::Reg);
    const FileDialogRequest request{
        FileDialogRequest::Mode::Save, {{"Файлы реестра (*.reg)", "*.reg"}}, {}, "reg"};
    const std::optional<std::string> path =
        ChosenFile(dialogs.ChooseFiles(owner, request), "Не удалось открыть окно сохранения файла");
    if (!path) return;
    WriteRegFile(*path, chosen);
}

void ExportPolicyFiles(HWND owner, const FormPort& form, Dialogs& dialogs, TargetKind kind) {
    const std::vector<ChosenSetting> chosen = ChooseForFile(form, kind, SavedFileKind::PolicyFolder);
    const std::optional<std::string> folder = dialogs.ChooseFolder(owner, "Папка объекта групповой политики");
    if (!folder) return;
    const WrittenStateFiles written = WritePolicyFolder(*folder, chosen);
    if (!written.mergedInto.empty()) {
        dialogs.Tell(owner,
                     "Папка уже содержала файлы политики. Настройки программы записаны в них, остальные "
                     "записи этих файлов сохранены без изменений:\n" +
                         PathLines(written.mergedInto));
    }
}

bool HandleExportCommand(HWND window, WPARAM wParam, const FormPort& form, Dialogs& dialogs,
                         TargetKind kind) {
    switch (static_cast<UINT>(wParam & 0xFFF0)) {
        case kExportRegCommand:
            ExportRegFile(window, form, dialogs, kind);
            return true;
        case kExportPolicyCommand:
            ExportPolicyFiles(window, form, dialogs, kind);
            return true;
        default:
            return false;
    }
}

}  // namespace regtweak
