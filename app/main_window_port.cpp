// What loading and applying see of the window: marks, box texts, the programs list, the group caption.
#include "app/check_list.h"
#include "app/main_window.h"
#include "app/window_text.h"
#include "platform/errors.h"
#include "platform/win32_text.h"

namespace regtweak {

HWND TForm1::BoxOf(Box box) const {
    switch (box) {
        case Box::DriveLetters:
            return ControlHandle(Control::Edit1);
        case Box::ServiceTimeout:
            return ControlHandle(Control::Edit2);
        case Box::MenuDelay:
            return ControlHandle(Control::Edit3);
        case Box::Programs:
        case Box::None:
            break;
    }
    throw std::invalid_argument("not a text box");
}

bool TForm1::Checked(List list, int index) const {
    return CheckListChecked(ListOf(list), index);
}

void TForm1::SetChecked(List list, int index, bool checked) {
    SetCheckListChecked(ListOf(list), index, checked);
}

std::string TForm1::BoxText(Box box) const {
    return Narrow(WindowText(BoxOf(box)));
}

void TForm1::SetBoxText(Box box, std::string_view text) {
    SetWindowTextW(BoxOf(box), Widen(text).c_str());
}

std::vector<std::string> TForm1::Programs() const {
    const HWND list = ControlHandle(Control::ListBox1);
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    std::vector<std::string> programs;
    for (int i = 0; i < count; ++i) programs.push_back(Narrow(ListItemText(list, i)));
    return programs;
}

void TForm1::ClearPrograms() {
    SendMessageW(ControlHandle(Control::ListBox1), LB_RESETCONTENT, 0, 0);
}

void TForm1::AppendProgram(std::string_view path) {
    const LRESULT added = SendMessageW(ControlHandle(Control::ListBox1), LB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(Widen(path).c_str()));
    if (added == LB_ERR || added == LB_ERRSPACE) throw EOutOfResources("Unable to insert a line");
}

void TForm1::SetGroupCaption(std::string_view caption) {
    SetWindowTextW(ControlHandle(Control::GroupBox1), Widen(caption).c_str());
}

}  // namespace regtweak
