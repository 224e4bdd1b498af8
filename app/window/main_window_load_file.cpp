// "Загрузить из файла..." of the system menu: a saved .reg file or Registry.pol shown in the window as a
// change of what the target holds: what the file states is shown as it says, every other setting as
// loading showed it. Nothing is written until OK, which then writes it as any other change.
#include "app/files/export_commands.h"
#include "app/files/saved_file.h"
#include "app/window/check_list.h"
#include "app/window/main_window.h"

namespace regtweak {
namespace {

constexpr std::string_view kDiscardForFileQuestion =
    "Отметки и значения в окне изменены и ещё не сохранены. Отказаться от этих изменений и показать "
    "настройки из файла?";

void ShowState(FormPort& form, const FormState& state) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        form.SetMark(kCatalogue[i].list, kCatalogue[i].index, state.marks[i]);
    for (std::size_t i = 0; i < std::size(kTextBoxes); ++i) form.SetBoxText(kTextBoxes[i], state.boxes[i]);
    form.ClearPrograms();
    for (const std::string& program : state.programs) form.AppendProgram(program);
}

}  // namespace

void TForm1::LoadFileClick() {
    const std::optional<std::string> path = ChooseFileToLoad(window_.get(), dialogs_);
    if (!path) return;
    // Against what the window was loaded with, as for another user.
    if (FormStateOf(*this) != loaded_ && !dialogs_.AskYesNo(window_.get(), kDiscardForFileQuestion)) return;
    StateForm fromFile;
    fromFile.state = loaded_;
    // A refused file throws before anything in the window changes; the dispatch shows why.
    const TargetKind kind = target_->Kind();
    const SavedFileLoad load = LoadSavedFile(*path, kind, fromFile, FileRule::StatedOnly);
    if (load.StatesNone()) {
        dialogs_.Tell(window_.get(), StatesNoneMessage(load.files, load));
        return;
    }
    ShowState(*this, fromFile.state);
    DriveLetters = fromFile.state.boxes[0];
    UpdateValueEditors();
    dialogs_.Tell(window_.get(), "Настройки из файла показаны в окне:\n" + load.files +
                                     "\n\nОни будут записаны, когда вы нажмёте OK." + PassedOverText(load));
}

}  // namespace regtweak
