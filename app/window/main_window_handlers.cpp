// The event handlers of the window: descriptions, value editors, check toggling and the
// allowed-programs list.
#include <array>
#include <string>
#include <vector>

#include "app/dialogs/file_dialog.h"
#include "app/targets/setting_change.h"
#include "app/targets/target_hold.h"
#include "app/window/check_list.h"
#include "app/window/descriptions.h"
#include "app/window/main_window.h"
#include "app/window/value_editors.h"
#include "app/window/window_text.h"
#include "platform/errors.h"
#include "platform/text/win32_text.h"
#include "settings/policy_marks.h"
#include "settings/write_settings.h"

namespace regtweak {

namespace {

// Whether the text, wrapped as the pane wraps it, fits its formatting rectangle: the pane cannot scroll.
bool FitsPane(HWND pane, const std::wstring& text) {
    RECT format{};
    SendMessageW(pane, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const HDC dc = GetDC(pane);
    if (dc == nullptr) return true;
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(pane, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, format.right - format.left, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(pane, dc);
    return needed.bottom <= format.bottom - format.top;
}

}  // namespace

void TForm1::ShowDescription(List list) {
    describedList_ = list;
    const HWND pane = ControlHandle(Control::Memo1);
    SetWindowTextW(pane, L"");
    const int index = ListItemIndex(ListOf(list));
    const std::string_view description = DescriptionOf(list, index);
    if (description.empty()) return;
    const std::string note = SettingNote(list, index);
    std::wstring text = Widen(description);
    if (!note.empty()) {
        // A blank line sets the note apart where the pane has room for it.
        const std::wstring apart = text + L"\r\n\r\n" + Widen(note);
        text = FitsPane(pane, apart) ? apart : text + L"\r\n" + Widen(note);
    }
    SetWindowTextW(pane, text.c_str());
}

void TForm1::UserClick() {
    ShowDescription(List::User);
    UpdateValueEditors();
}

void TForm1::UsersClick() {
    ShowDescription(List::Users);
    UpdateValueEditors();
}

void TForm1::UpdateValueEditors() {
    const HWND user = Form1->ListOf(List::User);
    const bool userFocused = user != nullptr && GetFocus() == user;
    const auto steps =
        PlanValueEditors(userFocused, ListItemIndex(user), ListItemIndex(Form1->ListOf(List::Users)),
                         [](List list, int index) { return Form1->Checked(list, index); });
    for (const EditorStep& step : steps) {
        static constexpr Control kControlOf[] = {Control::Edit1,    Control::Edit2,   Control::Edit3,
                                                 Control::ListBox1, Control::Button1, Control::Button2};
        ShowWindow(Form1->ControlHandle(kControlOf[static_cast<int>(step.editor)]),
                   step.show ? SW_SHOW : SW_HIDE);
    }
}

void TForm1::UserDblClick() {
    const HWND list = ListOf(List::User);
    const int index = ListItemIndex(list);
    // An index that names no item is refused with the list's own error, as before any mark changes.
    SetCheckListMark(list, index, NextCheckListMark(list, index));
    // The note compares the other policies with the mark.
    ShowDescription(List::User);
    UpdateValueEditors();
}

void TForm1::UsersDblClick() {
    const HWND list = ListOf(List::Users);
    const int index = ListItemIndex(list);
    // An index that names no item is refused with the list's own error, as before any mark changes.
    SetCheckListMark(list, index, NextCheckListMark(list, index));
    // The note compares the other policies with the mark.
    ShowDescription(List::Users);
    UpdateValueEditors();
}

void TForm1::Edit1KeyPress(wchar_t& key) {
    key = FilterDriveLetterKey(WindowText(ControlHandle(Control::Edit1)), key);
}
void TForm1::Edit2KeyPress(wchar_t& key) {
    key = FilterDigitKey(key);
}
void TForm1::Edit3KeyPress(wchar_t& key) {
    key = FilterDigitKey(key);
}

void TForm1::Button1Click() {
    const OpenDialogResult result = dialogs_.ChooseFiles(
        window_.get(),
        FileDialogRequest{
            FileDialogRequest::Mode::OpenSeveral, {{"Программы", "*.com;*.exe"}}, openDialogFile_, {}});
    const std::vector<std::string> paths = ChosenPaths(result, "Не удалось открыть окно выбора файлов");
    if (paths.empty()) return;
    openDialogFile_ = paths.front();
    for (const std::string& path : paths) AppendProgram(path);
}

void TForm1::Button2Click() {
    // The list box refuses -1 by itself: with nothing selected nothing happens.
    SendMessageW(ControlHandle(Control::ListBox1), LB_DELETESTRING,
                 static_cast<WPARAM>(ListItemIndex(ControlHandle(Control::ListBox1))), 0);
}

void TForm1::BitBtn1Click() {
    // The target is held for the write and the reload only: every box after them, the success message
    // and the error box alike, waits for its click with the target let go of. A hive that will not
    // unload is reported in place of success, and the window stays with what the user chose.
    WrittenSettings written;
    {
        TargetHold hold = HoldTarget();
        // A registry takes all thirty settings; a policy writes anew only what the user changed, each
        // setting as its mark says, and everything else in its files, the program's own entries included,
        // stays as it is now.
        StatedSettings stated = AllSettings();
        if (target_->Policy() != nullptr) {
            StateForm loaded;
            loaded.state = loaded_;
            stated = ChangedSettings(loaded, *this);
        }
        RecordingForm reloaded(*this, FormStateOf(*this));
        written = WriteSettings(*target_, *this, stated, reloaded, DriveLetters,
                                loadedPolicy_ ? &*loadedPolicy_ : nullptr);
        Loaded(reloaded);
        hold.Release();
    }
    // The registry holds the choice now; the running shell and session are told without writing it
    // again. Another user's settings must never change the session of the administrator who runs the
    // program, nor may the administrator's own change the session of the person whose desktop it is.
    if (target_->SessionEffects()) TellSession(written.chosen);
    dialogs_.ShowMessage(written.overridden.empty()
                             ? std::string("Данные были успешно сохранены")
                             : "Данные были успешно сохранены.\n\n" + written.overridden);
    Terminate();
}

}  // namespace regtweak
