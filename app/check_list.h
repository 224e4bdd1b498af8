#pragma once
// The check list: an owner-drawn list box whose items carry a check mark. A press on an item's check
// square and the space bar flip the mark inside the control; the window's handlers only hear the
// list box's own selection and double-click notifications.

#include <windows.h>

namespace regtweak {

// Subclasses a list box created with LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY.
void InstallCheckList(HWND list);

// Throw EListError ("List index out of bounds (%d)") for an index that names no item.
bool CheckListChecked(HWND list, int index);
void SetCheckListChecked(HWND list, int index, bool checked);

// The current item, -1 while none is selected.
int ListItemIndex(HWND list);

// Paints one item from the WM_DRAWITEM its parent received.
void DrawCheckListItem(const DRAWITEMSTRUCT& item);

// The check square of an item whose row is itemRect: a square as high as the row, at its left end,
// so it scales with the item height.
RECT CheckSquareRect(const RECT& itemRect);

}  // namespace regtweak
