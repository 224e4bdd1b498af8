#include "app/window/value_editors.h"

namespace regtweak {

namespace {

constexpr wchar_t kBackspace = 8;

bool Selects(List list, int index, int wanted, const std::function<bool(List, int)>& markedAt) {
    return index == wanted && markedAt(list, index);
}

}  // namespace

std::vector<EditorStep> PlanValueEditors(bool userFocused, int userIndex, int usersIndex,
                                         const std::function<bool(List, int)>& markedAt) {
    if (userFocused) {
        const bool programs = Selects(List::User, userIndex, 15, markedAt);
        return {
            {Editor::Edit2, false},
            {Editor::Edit1, Selects(List::User, userIndex, 3, markedAt)},
            {Editor::Edit3, Selects(List::User, userIndex, 24, markedAt)},
            {Editor::ListBox1, programs},
            {Editor::Button1, programs},
            {Editor::Button2, programs},
        };
    }
    return {
        {Editor::ListBox1, false}, {Editor::Button1, false},
        {Editor::Button2, false},  {Editor::Edit1, false},
        {Editor::Edit3, false},    {Editor::Edit2, Selects(List::Users, usersIndex, 0, markedAt)},
    };
}

wchar_t FilterDriveLetterKey(std::wstring_view boxText, wchar_t key) {
    if (boxText.find(key) != std::wstring_view::npos) return 0;
    return key == kBackspace || (key >= L'A' && key <= L'Z') ? key : 0;
}

wchar_t FilterDigitKey(wchar_t key) {
    return key == kBackspace || (key >= L'0' && key <= L'9') ? key : 0;
}

}  // namespace regtweak
