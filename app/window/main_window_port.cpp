// What loading and applying see of the window: marks, box texts, the programs list, the group caption.
// The value editors may not be made yet (they are made after the first paint): until then what loading
// gives them is kept here, read from here, and goes into them when they are made. An edit box and a list
// box keep text exactly as given (line breaks, control characters, lone surrogates, any length), so what
// is read is the same before and after.

#include <algorithm>
#include <cstddef>

#include "app/window/check_list.h"
#include "app/window/main_window.h"
#include "app/window/window_text.h"
#include "platform/errors.h"
#include "platform/text/win32_text.h"

namespace regtweak {

namespace {

struct BoxEditor {
    Control control;
    std::size_t pending;  // index of its text while the editor is not made
};

BoxEditor EditorOf(Box box) {
    switch (box) {
        case Box::DriveLetters:
            return {Control::Edit1, 0};
        case Box::ServiceTimeout:
            return {Control::Edit2, 1};
        case Box::MenuDelay:
            return {Control::Edit3, 2};
        case Box::Programs:
        case Box::None:
            break;
    }
    throw std::invalid_argument("not a text box");
}

}  // namespace

CheckMark TForm1::Mark(List list, int index) const {
    return CheckListMark(ListOf(list), index);
}

void TForm1::SetMark(List list, int index, CheckMark mark) {
    SetCheckListMark(ListOf(list), index, mark);
}

std::string TForm1::BoxText(Box box) const {
    const BoxEditor editor = EditorOf(box);
    const HWND edit = CreatedControl(editor.control);
    return Narrow(edit != nullptr ? WindowText(edit) : pendingBoxTexts_[editor.pending]);
}

void TForm1::SetBoxText(Box box, std::string_view text) {
    const BoxEditor editor = EditorOf(box);
    const HWND edit = CreatedControl(editor.control);
    if (edit != nullptr) {
        SetWindowTextW(edit, Widen(text).c_str());
    } else {
        pendingBoxTexts_[editor.pending] = Widen(text);
    }
}

std::vector<std::string> TForm1::Programs() const {
    std::vector<std::string> programs;
    const HWND list = CreatedControl(Control::ListBox1);
    if (list == nullptr) {
        programs.reserve(pendingPrograms_.size());
        for (const std::wstring& path : pendingPrograms_) programs.push_back(Narrow(path));
        return programs;
    }
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    programs.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) programs.push_back(Narrow(ListItemText(list, i)));
    return programs;
}

void TForm1::ClearPrograms() {
    pendingPrograms_.clear();
    if (const HWND list = CreatedControl(Control::ListBox1)) SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

void TForm1::AppendProgram(std::string_view path) {
    const HWND list = CreatedControl(Control::ListBox1);
    if (list == nullptr) {
        pendingPrograms_.push_back(Widen(path));
        return;
    }
    const LRESULT added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(path).c_str()));
    if (added == LB_ERR || added == LB_ERRSPACE) throw EOutOfResources("Unable to insert a line");
}

void TForm1::SetGroupCaption(std::string_view caption) {
    SetWindowTextW(CreatedControl(Control::GroupBox1), Widen(caption).c_str());
}

}  // namespace regtweak
