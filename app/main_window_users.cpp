// Whose settings the window shows: the choice of user from the system menu, and letting go of another
// user's registry when the window moves on or the program ends.
#include "app/application.h"
#include "app/export_commands.h"
#include "app/main_window.h"
#include "app/targets/choose_user_command.h"
#include "platform/errors.h"
#include "platform/win32_text.h"
#include "settings/load_settings.h"

namespace regtweak {
namespace {

constexpr std::string_view kDiscardQuestion =
    "Отметки и значения в окне изменены и ещё не сохранены. Отказаться от этих изменений и показать "
    "настройки другого пользователя?";

}  // namespace

void AddChooseUserCommand(HWND window) {
    const HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr) return;
    const std::wstring text = Widen("Выбрать пользователя...");
    if (GetMenuState(menu, kExportRegCommand, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        InsertMenuW(menu, kExportRegCommand, MF_BYCOMMAND | MF_STRING, kChooseUserCommand, text.c_str());
        return;
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kChooseUserCommand, text.c_str());
}

void TForm1::ChooseUserClick() {
    const std::vector<TargetChoice> choices = options_.userTargets->Choices();
    const std::string currentId = target_ ? target_->Id() : std::string(kRunningUserId);
    std::vector<std::string> entries;
    std::size_t current = 0;
    for (const TargetChoice& choice : choices) {
        if (choice.id == currentId) current = entries.size();
        entries.push_back(choice.text);
    }
    const std::optional<std::size_t> chosen = dialogs_.ChooseUser(window_.get(), entries, current);
    if (!chosen || *chosen >= choices.size()) return;
    if (ChangedSinceLoad() && !dialogs_.AskYesNo(window_.get(), kDiscardQuestion)) return;

    // The new target is opened before the old one is let go, so that a failure leaves the window where
    // it was; the same target is only read again.
    std::unique_ptr<OpenTarget> next;
    const bool moving = choices[*chosen].id != currentId;
    if (moving) next = options_.userTargets->Open(choices[*chosen]);
    if (moving) {
        if (const std::string failure = ReleaseTarget(); !failure.empty()) {
            if (next) next->Release();
            ReloadFromTarget();
            throw EUserTargetError(failure);
        }
        target_ = std::move(next);
    }
    ReloadFromTarget();
}

bool TForm1::ChangedSinceLoad() {
    // Loaded again into a form of its own rather than remembered at each load: reading the whole window
    // back costs milliseconds under Wine, which every start would pay for a choice most never make.
    StateForm loaded;
    std::string driveLetters;
    regtweak::LoadSettings(loaded, target_ ? target_->Store() : *options_.store, {}, driveLetters);
    return FormStateOf(*this) != loaded.state;
}

void TForm1::ReloadFromTarget() {
    // As at start-up: what the other user has not set must not keep the marks of the one before.
    ClearForm(*this);
    DriveLetters.clear();
    LoadSettings();
    UpdateValueEditors();
}

std::string TForm1::ReleaseTarget() {
    if (!target_) return {};
    std::string failure = target_->Release();
    if (!failure.empty()) {
        // A key the last loading or a failed OK left open inside the hive keeps it mounted.
        settingsRegistry_.reset();
        failure = target_->Release();
    }
    if (!failure.empty()) return failure;
    settingsRegistry_.reset();
    target_.reset();
    return {};
}

void TForm1::ReleaseTargetForExit() noexcept {
    RunHandler(dialogs_, [this] {
        if (const std::string failure = ReleaseTarget(); !failure.empty()) dialogs_.ShowError(failure);
    });
}

}  // namespace regtweak
