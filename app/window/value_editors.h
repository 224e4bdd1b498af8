#pragma once
// The rule that shows and hides the value editors, and the key filters of the three value boxes.
// Pure functions: the window applies their answers to its controls.

#include <functional>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"

namespace regtweak {

enum class Editor { Edit1, Edit2, Edit3, ListBox1, Button1, Button2 };

struct EditorStep {
    Editor editor;
    bool show;
    friend bool operator==(const EditorStep&, const EditorStep&) = default;
};

// The shows and hides in the order they are made. Which list is looked at depends only on whether
// the per-user list has the focus; a mark is read only for an index that names an editor's setting,
// so an index of -1 never reaches markedAt.
std::vector<EditorStep> PlanValueEditors(bool userFocused, int userIndex, int usersIndex,
                                         const std::function<bool(List, int)>& markedAt);

// The character a key press in the drive-letter box leaves: backspace and capital Latin letters not
// yet in the box are kept, anything else becomes 0.
wchar_t FilterDriveLetterKey(std::wstring_view boxText, wchar_t key);
// The character a key press in a number box leaves: backspace and digits are kept, anything else
// becomes 0.
wchar_t FilterDigitKey(wchar_t key);

}  // namespace regtweak
