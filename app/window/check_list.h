#pragma once
// The check list: an owner-drawn list box whose items carry a check mark. A press on an item's check
// square and the space bar flip the mark inside the control; the window's handlers only hear the
// list box's own selection and double-click notifications.

#include <windows.h>

#include <functional>

#include "app/access/check_list_accessible.h"
#include "app/access/contrast_colours.h"
#include "settings/catalogue.h"
#include "settings/check_mark.h"

namespace regtweak {

struct CheckListOptions {
    // Told of every object a screen reader asks the list for (WM_GETOBJECT), whichever kind.
    std::function<void()> objectRequested;
    // The system's own object for the list; a test gives one that answers as another system's does.
    StandardObjectSource standardObject = StandardClientObject;
    // What the window says under an item's description, for its accessible description too.
    NoteSource note;
    // Told after the space bar, a press on a check square or the default action moved an item's mark
    // on, which the list box itself does not tell its parent. Must not throw.
    std::function<void(int index)> markFlipped;
};

// Subclasses a list box created with LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, which shows the
// settings of which. It answers screen readers with its own accessible object (check_list_accessible.h)
// and tells them when a mark flips, and when the caret moves where the system's list box does not.
void InstallCheckList(HWND list, List which, CheckListOptions options = {});

// Throw EListError ("List index out of bounds (%d)") for an index that names no item.
CheckMark CheckListMark(HWND list, int index);
void SetCheckListMark(HWND list, int index, CheckMark mark);
// Whether the list's marks have the third state of a local policy (check_mark.h). Off at installation.
void SetCheckListThreeStates(HWND list, bool threeStates);
bool CheckListThreeStates(HWND list);
// The mark the item at index would get next (NextMark, for the list's kind of marks).
CheckMark NextCheckListMark(HWND list, int index);
// Moves the mark of the item at index on, as the space bar and a press on its check square do; an index
// that names no item does nothing.
void FlipCheckListItem(HWND list, int index);

// The current item, -1 while none is selected.
int ListItemIndex(HWND list);

// Paints one item from the WM_DRAWITEM its parent received, in the given colours.
void DrawCheckListItem(const DRAWITEMSTRUCT& item, const WindowColours& colours);

// Whether an item drawn with itemState shows the focus rectangle, uiState being the list's answer to
// WM_QUERYUISTATE: only on the caret item, and not while the system hides keyboard cues.
constexpr bool ShowsFocusRect(UINT itemState, LRESULT uiState) {
    return (itemState & ODS_FOCUS) != 0 && (itemState & ODS_NOFOCUSRECT) == 0 &&
           (uiState & UISF_HIDEFOCUS) == 0;
}

// The check square of an item whose row is itemRect: a square as high as the row, at its left end,
// so it scales with the item height.
RECT CheckSquareRect(const RECT& itemRect);

}  // namespace regtweak
