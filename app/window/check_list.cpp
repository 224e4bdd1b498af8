#include "app/window/check_list.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <memory>
#include <string>
#include <utility>

#include "app/window/window_text.h"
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

int CaretIndex(HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
}

// The messages by which the caret or the selection can move.
bool CanMoveCaret(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_SETFOCUS:
        case LB_SETCURSEL:
        case LB_SETCARETINDEX:
            return true;
        default:
            return false;
    }
}

// Child ids of accessible events count the items from 1.
void RaiseItemEvent(DWORD event, HWND list, int index) {
    NotifyWinEvent(event, list, OBJID_CLIENT, index + 1);
}

// Asks a check list for what it keeps beside its window (the answer is the pointer, 0 from a plain list).
// GetWindowSubclass would do, but it is not among the functions comctl32 exports by name.
constexpr UINT kStateRequest = WM_APP + 0x52;

// What a check list keeps beside its window, which owns it from installation to WM_NCDESTROY.
struct CheckListState {
    CheckListState(HWND list, List which, CheckListOptions options)
        : accessibility(list, which, std::move(options.standardObject), std::move(options.note)),
          objectRequested(std::move(options.objectRequested)),
          markFlipped(std::move(options.markFlipped)),
          which(which) {}

    CheckListAccessibility accessibility;
    std::function<void()> objectRequested;
    std::function<void(int)> markFlipped;
    List which;
    bool threeStates = false;
};

CheckListState* StateOf(HWND list) {
    return reinterpret_cast<CheckListState*>(SendMessageW(list, kStateRequest, 0, 0));
}

LRESULT CALLBACK CheckListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    auto& state = *reinterpret_cast<CheckListState*>(data);
    switch (message) {
        case kStateRequest:
            return reinterpret_cast<LRESULT>(&state);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The press still selects the item and may start a double click: the list box goes on.
            FlipCheckListItem(list,
                              ItemAtCheckSquare(list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            break;
        case WM_CHAR:
            if (wParam == L' ') {
                FlipCheckListItem(list, ListItemIndex(list));
                return 0;
            }
            break;
        case WM_GETOBJECT:
            if (state.objectRequested) state.objectRequested();
            // Compared as a DWORD: on 64-bit Windows lParam can arrive sign-extended or not.
            if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
                const LRESULT answer = state.accessibility.Answer(wParam);
                if (answer != 0) return answer;
            }
            break;
        case WM_UPDATEUISTATE: {
            // The caret item's focus rectangle comes and goes with the keyboard cues.
            const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
            InvalidateRect(list, nullptr, FALSE);
            return result;
        }
        case WM_NCDESTROY: {
            // The window's last message: the state it owned goes with it, and the accessible object
            // handed out is cut off before the handle can name another window.
            const std::unique_ptr<CheckListState> owned(&state);
            owned->accessibility.Disconnect();
            RemoveWindowSubclass(list, CheckListProc, kSubclassId);
            return DefSubclassProc(list, message, wParam, lParam);
        }
        default:
            break;
    }
    if (!CanMoveCaret(message) || state.accessibility.SystemRaisesItemEvents()) {
        return DefSubclassProc(list, message, wParam, lParam);
    }
    // This system's list box tells no screen reader where its caret went, so the list does.
    const int caret = CaretIndex(list);
    const int selected = ListItemIndex(list);
    const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
    const int newCaret = CaretIndex(list);
    const int newSelected = ListItemIndex(list);
    if (newSelected >= 0 && newSelected != selected)
        RaiseItemEvent(EVENT_OBJECT_SELECTION, list, newSelected);
    if (GetFocus() == list && newCaret >= 0 && (newCaret != caret || message == WM_SETFOCUS)) {
        RaiseItemEvent(EVENT_OBJECT_FOCUS, list, newCaret);
    }
    return result;
}

}  // namespace

void InstallCheckList(HWND list, List which, CheckListOptions options) {
    auto state = std::make_unique<CheckListState>(list, which, std::move(options));
    // From here the window owns its state; CheckListProc lets it go at WM_NCDESTROY.
    if (SetWindowSubclass(list, CheckListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state.get()))) {
        static_cast<void>(state.release());
    }
}

CheckMark CheckListMark(HWND list, int index) {
    RequireItem(list, index);
    switch (SendMessageW(list, LB_GETITEMDATA, index, 0)) {
        case 0:
            return CheckMark::Cleared;
        case static_cast<LRESULT>(CheckMark::Mixed):
            return CheckMark::Mixed;
        default:
            return CheckMark::Checked;
    }
}

void SetCheckListMark(HWND list, int index, CheckMark mark) {
    RequireItem(list, index);
    const bool changed = CheckListMark(list, index) != mark;
    SendMessageW(list, LB_SETITEMDATA, index, static_cast<LPARAM>(mark));
    RECT row{};
    if (SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row)) != LB_ERR) {
        InvalidateRect(list, &row, FALSE);
    }
    if (changed) RaiseItemEvent(EVENT_OBJECT_STATECHANGE, list, index);
}

void SetCheckListThreeStates(HWND list, bool threeStates) {
    if (CheckListState* state = StateOf(list)) state->threeStates = threeStates;
}

bool CheckListThreeStates(HWND list) {
    const CheckListState* state = StateOf(list);
    return state != nullptr && state->threeStates;
}

CheckMark NextCheckListMark(HWND list, int index) {
    const CheckMark mark = CheckListMark(list, index);
    const CheckListState* state = StateOf(list);
    const std::size_t at = state != nullptr ? CatalogueIndexOf(state->which, index) : kCatalogue.size();
    if (state == nullptr || at == kCatalogue.size())
        return mark == CheckMark::Checked ? CheckMark::Cleared : CheckMark::Checked;
    return NextMark(kCatalogue[at], mark, state->threeStates);
}

void FlipCheckListItem(HWND list, int index) {
    if (index >= 0 && index < SendMessageW(list, LB_GETCOUNT, 0, 0)) {
        SetCheckListMark(list, index, NextCheckListMark(list, index));
        if (const CheckListState* state = StateOf(list); state != nullptr && state->markFlipped)
            state->markFlipped(index);
    }
}

int ListItemIndex(HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
}

RECT CheckSquareRect(const RECT& itemRect) {
    const int side = itemRect.bottom - itemRect.top;
    return RECT{itemRect.left, itemRect.top, itemRect.left + side, itemRect.bottom};
}

void DrawCheckListItem(const DRAWITEMSTRUCT& item, const WindowColours& colours) {
    if (item.itemID == static_cast<UINT>(-1)) return;  // an empty list with the focus
    const HDC dc = item.hDC;
    const RECT square = CheckSquareRect(item.rcItem);
    RECT text = item.rcItem;
    text.left = square.right;

    // The lists' colours are all the system's, with high contrast or without: no brush of the program's own.
    FillRect(dc, &square, BrushOf(colours.checkSquareBackground, nullptr));
    RECT box = square;
    InflateRect(&box, -1, -1);
    // The system draws the square itself, in the colours of the scheme in use.
    // A mixed mark is the system's indeterminate check box: DFCS_BUTTON3STATE with DFCS_CHECKED.
    const UINT kind =
        item.itemData == static_cast<ULONG_PTR>(CheckMark::Mixed) ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
    DrawFrameControl(dc, &box, DFC_BUTTON, kind | (item.itemData != 0 ? DFCS_CHECKED : 0));

    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &text, BrushOf(selected ? colours.selectedBackground : colours.itemBackground, nullptr));
    const std::wstring caption = ListItemText(item.hwndItem, static_cast<int>(item.itemID));
    if (!caption.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Resolve(selected ? colours.selectedText : colours.itemText));
        RECT label = text;
        label.left += 2;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &label,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (ShowsFocusRect(item.itemState, SendMessageW(item.hwndItem, WM_QUERYUISTATE, 0, 0))) {
        DrawFocusRect(dc, &text);
    }
}

}  // namespace regtweak
