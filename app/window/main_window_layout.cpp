#include "app/window/main_window_layout.h"

#include <algorithm>
#include <utility>

namespace regtweak {

int ScaleToDpi(int pixels96, UINT dpi) {
    return MulDiv(pixels96, static_cast<int>(dpi), kBaseDpi);
}

RECT ScaledRect(const Rect96& rect, UINT dpi) {
    const int left = ScaleToDpi(rect.left, dpi);
    const int top = ScaleToDpi(rect.top, dpi);
    return RECT{left, top, left + ScaleToDpi(rect.width, dpi), top + ScaleToDpi(rect.height, dpi)};
}

ControlClass ClassOfKind(ControlKind kind) {
    // Every control clips its siblings: the value editors lie over the description pane, and the
    // all-users group lies inside the per-user group's frame.
    constexpr DWORD kChild = WS_CHILD | WS_CLIPSIBLINGS;
    switch (kind) {
        case ControlKind::GroupBox:
            // A control parent, so that the dialog keys and focus reach the lists inside it.
            return {L"BUTTON", kChild | BS_GROUPBOX, WS_EX_CONTROLPARENT};
        case ControlKind::CheckList:
            return {L"LISTBOX",
                    kChild | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
                        LBS_NOINTEGRALHEIGHT,
                    WS_EX_CLIENTEDGE};
        case ControlKind::Memo:
            // Read-only, not disabled: a disabled edit draws its text in the system's grey whatever colour
            // its parent gives it, so high contrast could not reach it. Neither a tab stop nor a target of
            // the mouse (main_window_controls.cpp), it is as unreachable as a disabled one.
            return {L"EDIT", kChild | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE};
        case ControlKind::BitBtn:
        case ControlKind::Button:
            return {L"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case ControlKind::Edit:
            return {L"EDIT", kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::ListBox:
            return {L"LISTBOX", kChild | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
    }
    return {L"STATIC", kChild, 0};
}

std::vector<Control> TabSequence() {
    auto parentTab = [](const ControlLayout& l) {
        return l.parent == Control::Window ? l.tabOrder : LayoutOf(l.parent).tabOrder;
    };
    std::vector<const ControlLayout*> rows;
    for (const ControlLayout& l : kLayout) {
        if (l.kind != ControlKind::GroupBox && l.kind != ControlKind::Memo) rows.push_back(&l);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const ControlLayout* a, const ControlLayout* b) {
        return std::pair(parentTab(*a), a->tabOrder) < std::pair(parentTab(*b), b->tabOrder);
    });
    std::vector<Control> sequence;
    sequence.reserve(rows.size());
    for (const ControlLayout* l : rows) sequence.push_back(l->control);
    return sequence;
}

}  // namespace regtweak
