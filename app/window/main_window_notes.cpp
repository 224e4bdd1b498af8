// What the window says under a setting's description, in the description pane and to screen readers.
#include <exception>

#include "app/start/application.h"
#include "app/window/check_list.h"
#include "app/window/main_window.h"

namespace regtweak {

namespace {

// A local policy's state of the setting, in words: the square alone does not tell it to everybody.
std::string StateNote(HWND list, int index) {
    if (!CheckListThreeStates(list)) return {};
    switch (CheckListMark(list, index)) {
        case CheckMark::Checked:
            return "Состояние в этой политике: Включено";
        case CheckMark::Cleared:
            return "Состояние в этой политике: Отключено";
        case CheckMark::Mixed:
            break;
    }
    return "Состояние в этой политике: Не задано";
}

}  // namespace

std::string TForm1::SettingNote(List list, int index) {
    if (index < 0) return {};
    std::string note = StateNote(ListOf(list), index);
    // A state an entry of another form decides (another program's deletion, the animation kept on) is
    // named, so the administrator can find it in the file.
    if (const std::size_t at = CatalogueIndexOf(list, index); loadedPolicy_ && at < kCatalogue.size()) {
        const SettingInPolicy& said = (*loadedPolicy_)[at];
        if (!said.ownForm && !said.decidingEntry.empty())
            note += "\r\nЭто состояние задаёт запись файла политики " + said.decidingEntry;
    }
    if (options_.layerMachine == nullptr) return note;
    std::string layers;
    try {
        if (!layers_) layers_ = ReadPolicyLayers(target_->Subject(), *options_.layerMachine);
        layers = LayerNote(*layers_, list, index, *this);
    } catch (const std::exception& e) {
        // The note is an aid: the description and the window go on without it.
        layers = "Не удалось узнать, что задают другие локальные политики: " + std::string(e.what());
    }
    if (!layers.empty()) note += (note.empty() ? "" : "\r\n") + layers;
    return note;
}

void TForm1::MarkFlipped(List list, int index) noexcept {
    RunHandler(dialogs_, [&] {
        if (index == ListItemIndex(ListOf(list))) ShowDescription(list);
    });
}

}  // namespace regtweak
