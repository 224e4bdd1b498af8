// Whose settings the window shows: the choice of user from the system menu, and letting go of another
// user's registry when the window moves on or the program ends.
#include "app/dialogs/choose_user_command.h"
#include "app/files/export_commands.h"
#include "app/start/application.h"
#include "app/targets/target_hold.h"
#include "app/window/main_window.h"
#include "app/window/shutdown_block.h"
#include "platform/errors.h"
#include "platform/text/win32_text.h"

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
    for (const std::string& failure : options_.userTargets->UnloadAbandoned()) dialogs_.ShowError(failure);
    const std::vector<TargetChoice> choices = options_.userTargets->Choices();
    const std::string currentId = target_->Id();
    std::optional<TargetChoice> choice = ChooseAmong(choices, currentId);
    if (!choice) return;
    if (choice->id == kDomainPoliciesId) {
        choice = ChooseDomainPolicy(currentId);
        if (!choice) return;
    }
    // Against what the window was loaded with, not the registry now: a refresh by the system, or the
    // user changing their own settings meanwhile, is not a change made in the window.
    if (FormStateOf(*this) != loaded_ && !dialogs_.AskYesNo(window_.get(), kDiscardQuestion)) return;

    // The same target is only read again.
    if (choice->id != currentId) {
        // The new target is opened before the old one is let go of, so that a failure leaves the window
        // where it was; it is let go of again on the way out of that failure.
        std::unique_ptr<Target> next = options_.userTargets->Open(*choice);
        TargetHold trial = HoldTarget(*next);
        if (std::string failure = CloseTarget(); !failure.empty()) throw EUserTargetError(failure);
        target_ = std::move(next);
        ReloadFromTarget(trial);
        trial.Release();
    } else {
        TargetHold hold = HoldTarget();
        ReloadFromTarget(hold);
        hold.Release();
    }
    ShowTargetWarning();
}

std::optional<TargetChoice> TForm1::ChooseDomainPolicy(const std::string& currentId) {
    const std::vector<TargetChoice> policies = options_.userTargets->DomainPolicies();
    if (policies.empty()) throw EUserTargetError("В домене нет ни одного объекта групповой политики.");
    return ChooseAmong(policies, currentId);
}

std::optional<TargetChoice> TForm1::ChooseAmong(const std::vector<TargetChoice>& choices,
                                                const std::string& currentId) {
    std::vector<std::string> entries;
    std::size_t current = 0;
    for (const TargetChoice& choice : choices) {
        if (choice.id == currentId) current = entries.size();
        entries.push_back(choice.text);
    }
    const std::optional<std::size_t> chosen = dialogs_.ChooseUser(window_.get(), entries, current);
    if (!chosen || *chosen >= choices.size()) return std::nullopt;
    return choices[*chosen];
}

void TForm1::ReloadFromTarget(const TargetHold& hold) {
    // As at start-up: what the other user has not set must not keep the marks of the one before.
    ClearForm(*this);
    DriveLetters.clear();
    LoadFrom(hold.Store(), FormState{});
    UpdateValueEditors();
}

TargetHold TForm1::HoldTarget() {
    return HoldTarget(*target_);
}

TargetHold TForm1::HoldTarget(Target& target) {
    return TargetHold(
        target,
        [this](const std::string& failure) { RunHandler(dialogs_, [&] { dialogs_.ShowError(failure); }); },
        [this] { sessionEnd_.Unloaded(); });
}

void TForm1::ShowTargetWarning() {
    if (const std::string warning = target_->Warning(); !warning.empty()) dialogs_.ShowMessage(warning);
}

std::string TForm1::CloseTarget() noexcept {
    std::string failure = target_->Close();
    if (failure.empty()) sessionEnd_.Unloaded();
    return failure;
}

bool TForm1::QueryEndSession(LPARAM flags) noexcept {
    try {
        const std::string failure = CloseTarget();
        if (failure.empty()) return true;
        if (sessionEnd_.Refuse(window_.get(), failure))
            PostMessageW(window_.get(), kShowSessionEndFailure, 0, 0);
    } catch (...) {
        // No text for the box: the session is refused all the same, for the hive stays mounted.
    }
    // A forced end (ENDSESSION_CRITICAL) goes on whatever the answer; saying so keeps WM_ENDSESSION coming.
    return SessionEndIsForced(flags);
}

void TForm1::ShowSessionEndFailure() noexcept {
    RunHandler(dialogs_, [this] {
        const std::string failure = sessionEnd_.TakeFailure();
        if (failure.empty()) return;
        dialogs_.ShowError(failure);
        // Whoever read the box may have closed what held the hive: one more try, and the reason goes
        // once it unloads. A hive still held is said again at Cancel or the next end of the session.
        CloseTarget();
    });
}

void TForm1::CloseTargetShowingFailure() noexcept {
    RunHandler(dialogs_, [this] {
        if (const std::string failure = CloseTarget(); !failure.empty()) dialogs_.ShowError(failure);
    });
}

}  // namespace regtweak
