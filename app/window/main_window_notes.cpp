// What the window says under a setting's description, in the description pane and to screen readers.
#include <exception>

#include "app/application.h"
#include "app/window/check_list.h"
#include "app/window/main_window.h"

namespace regtweak {

std::string TForm1::SettingNote(List list, int index) {
    if (options_.layerMachine == nullptr || index < 0) return {};
    try {
        if (!layers_) layers_ = ReadPolicyLayers(target_->Subject(), *options_.layerMachine);
        return LayerNote(*layers_, list, index, *this);
    } catch (const std::exception& e) {
        // The note is an aid: the description and the window go on without it.
        return "Не удалось узнать, что задают другие локальные политики: " + std::string(e.what());
    }
}

void TForm1::MarkFlipped(List list, int index) noexcept {
    RunHandler(dialogs_, [&] {
        if (index == ListItemIndex(ListOf(list))) ShowDescription(list);
    });
}

}  // namespace regtweak
