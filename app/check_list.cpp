#include "app/check_list.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "app/window_text.h"
#include "platform/errors.h"

namespace regtweak {

namespace {

constexpr UINT_PTR kSubclassId = 1;

void RequireItem(HWND list, int index) {
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

void Toggle(HWND list, int index) {
    if (index >= 0 && index < SendMessageW(list, LB_GETCOUNT, 0, 0)) {
        SetCheckListChecked(list, index, !CheckListChecked(list, index));
    }
}

// The item whose check square contains the point, or -1.
int ItemAtCheckSquare(HWND list, POINT at) {
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
    if (HIWORD(hit) != 0) return -1;  // outside every item
    const int index = LOWORD(hit);
    RECT row{};
    if (SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row)) == LB_ERR) return -1;
    const RECT square = CheckSquareRect(row);
    return PtInRect(&square, at) ? index : -1;
}

LRESULT CALLBACK CheckListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The press still selects the item and may start a double click: the list box goes on.
            Toggle(list, ItemAtCheckSquare(list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            break;
        case WM_CHAR:
            if (wParam == L' ') {
                Toggle(list, ListItemIndex(list));
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(list, CheckListProc, kSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void InstallCheckList(HWND list) {
    SetWindowSubclass(list, CheckListProc, kSubclassId, 0);
}

bool CheckListChecked(HWND list, int index) {
    RequireItem(list, index);
    return SendMessageW(list, LB_GETITEMDATA, index, 0) != 0;
}

void SetCheckListChecked(HWND list, int index, bool checked) {
    RequireItem(list, index);
    SendMessageW(list, LB_SETITEMDATA, index, checked ? 1 : 0);
    RECT row{};
    if (SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row)) != LB_ERR) {
        InvalidateRect(list, &row, FALSE);
    }
}

int ListItemIndex(HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
}

RECT CheckSquareRect(const RECT& itemRect) {
    const int side = itemRect.bottom - itemRect.top;
    return RECT{itemRect.left, itemRect.top, itemRect.left + side, itemRect.bottom};
}

void DrawCheckListItem(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1)) return;  // an empty list with the focus
    const HDC dc = item.hDC;
    const RECT square = CheckSquareRect(item.rcItem);
    RECT text = item.rcItem;
    text.left = square.right;

    FillRect(dc, &square, GetSysColorBrush(COLOR_WINDOW));
    RECT box = square;
    InflateRect(&box, -1, -1);
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (item.itemData != 0 ? DFCS_CHECKED : 0));

    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::wstring caption = ListItemText(item.hwndItem, static_cast<int>(item.itemID));
    if (!caption.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT label = text;
        label.left += 2;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &label,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &text);
}

}  // namespace regtweak
