// The window's dialog keys: Tab walks the tab order of the layout, Enter clicks OK (or the focused
// button), Esc clicks Cancel. The layout's tab order differs from the stacking order, which is what
// the system's own dialog navigation would follow, so the window walks it itself.
#include <algorithm>

#include "app/window/main_window.h"

namespace regtweak {

namespace {

bool AnyModifier() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

bool MovesTheFocus(WPARAM key) {
    switch (key) {
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        default:
            return false;
    }
}

bool IsPushButton(HWND window) {
    wchar_t cls[16]{};
    GetClassNameW(window, cls, 16);
    if (CompareStringOrdinal(cls, -1, L"Button", -1, TRUE) != CSTR_EQUAL) return false;
    const LONG_PTR type = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace

bool TForm1::HandleDialogKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !window_) return false;
    if (msg.hwnd != window_.get() && !IsChild(window_.get(), msg.hwnd)) return false;
    // As in a dialog: a key that moves the focus or the caret brings the focus rectangle back.
    if (MovesTheFocus(msg.wParam)) {
        SendMessageW(window_.get(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    }
    const auto click = [this](HWND button) {
        SendMessageW(window_.get(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    };
    switch (msg.wParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
            FocusNextTabStop(GetKeyState(VK_SHIFT) < 0);
            return true;
        case VK_RETURN: {
            if (AnyModifier()) return false;
            const HWND focus = GetFocus();
            click(focus != nullptr && IsChild(window_.get(), focus) && IsPushButton(focus)
                      ? focus
                      : ControlHandle(Control::BitBtn1));
            return true;
        }
        case VK_ESCAPE:
            if (AnyModifier()) return false;
            click(ControlHandle(Control::BitBtn2));
            return true;
        default:
            return false;
    }
}

void TForm1::FocusNextTabStop(bool backward) {
    static const std::vector<Control> sequence = TabSequence();
    const HWND focus = GetFocus();
    const auto count = static_cast<int>(sequence.size());
    const auto current = std::find_if(sequence.begin(), sequence.end(), [&](Control c) {
        // A value editor not made yet is hidden, and neither has the focus nor takes it.
        const HWND control = CreatedControl(c);
        return focus != nullptr && control != nullptr && (focus == control || IsChild(control, focus));
    });
    int at =
        current == sequence.end() ? (backward ? count : -1) : static_cast<int>(current - sequence.begin());
    for (int step = 0; step < count; ++step) {
        at = (at + (backward ? count - 1 : 1)) % count;
        const HWND candidate = CreatedControl(sequence[static_cast<std::size_t>(at)]);
        if (!IsWindowVisible(candidate) || !IsWindowEnabled(candidate)) continue;
        SetFocus(candidate);
        if (SendMessageW(candidate, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageW(candidate, EM_SETSEL, 0, -1);
        return;
    }
}

}  // namespace regtweak
