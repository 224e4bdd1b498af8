// Building the controls from the layout table and laying them out for the window's DPI.
#include <windows.h>

#include <commctrl.h>

#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "app/start/application.h"
#include "app/window/button_glyphs.h"
#include "app/window/check_list.h"
#include "app/window/main_window.h"
#include "platform/errors.h"
#include "platform/text/win32_text.h"

namespace regtweak {

namespace {

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

// The group boxes are the parents of the lists and the description pane: what those tell their
// parent belongs to the window.
LRESULT CALLBACK TForm1::GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
    switch (message) {
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            return SendMessageW(GetAncestor(box, GA_ROOT), message, wParam, lParam);
        case WM_ERASEBKGND: {
            // A group box draws only its frame and caption; the face inside it is the window's.
            RECT client{};
            GetClientRect(box, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
            return TRUE;
        }
        case WM_GETOBJECT:
            reinterpret_cast<TForm1*>(data)->ObjectRequested();
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(box, GroupBoxProc, kSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

// The description pane is read-only, so that it draws its text in the colours its parent chooses; what
// a disabled edit also is, it is made here: the mouse passes through it to the window below (as it
// does past a disabled control, so a click can neither focus it, select its text nor open its menu),
// and the focus, should a program give it, goes straight back where it came from.
LRESULT CALLBACK TForm1::PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) {
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_SETFOCUS: {
            const auto previous = reinterpret_cast<HWND>(wParam);
            const HWND window = GetAncestor(pane, GA_ROOT);
            SetFocus(previous != nullptr && IsChild(window, previous) ? previous : window);
            return 0;
        }
        case WM_KILLFOCUS:
            // The edit never learnt of the focus: it has no caret to take down.
            return 0;
        case WM_GETOBJECT:
            reinterpret_cast<TForm1*>(data)->ObjectRequested();
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(pane, PaneProc, kSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(pane, message, wParam, lParam);
}

// The program list and its buttons need nothing of their own but to say when a reader asks them first.
LRESULT CALLBACK TForm1::ObjectRequestProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data) {
    if (message == WM_GETOBJECT) reinterpret_cast<TForm1*>(data)->ObjectRequested();
    if (message == WM_NCDESTROY) RemoveWindowSubclass(control, ObjectRequestProc, kSubclassId);
    return DefSubclassProc(control, message, wParam, lParam);
}

void TForm1::KeepPaneOutOfReach() {
    SetWindowSubclass(CreatedControl(Control::Memo1), PaneProc, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
}

void TForm1::CreateControls() {
    // The window's children are stacked in table order, the first at the bottom, and a new child window
    // goes below its siblings: they are created from the last to the first. The controls inside a group
    // box follow, once their box exists. The value editors, hidden at start, come after the first paint.
    std::vector<const ControlLayout*> order;
    for (auto row = std::rbegin(kLayout); row != std::rend(kLayout); ++row) {
        if (row->parent == Control::Window && row->visible) order.push_back(&*row);
    }
    for (const ControlLayout& row : kLayout) {
        if (row.parent != Control::Window && row.visible) order.push_back(&row);
    }
    for (const ControlLayout* row : order) CreateControl(*row);
    // The font first: a list box works out its item positions anew when its font changes. The glyphs
    // come with the buttons' first paint.
    ApplyFont();
    for (const Setting& setting : kCatalogue) {
        SendMessageW(ListOf(setting.list), LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Widen(setting.caption).c_str()));
    }
    // Installed once the lists are filled: every message through a subclass asks the system for the
    // window's subclass property, and filling does not need the check lists' mouse and key handling.
    for (const List list : {List::User, List::Users}) {
        InstallCheckList(ListOf(list), list,
                         {.objectRequested = [this] { ObjectRequested(); },
                          .note = [this, list](int index) { return SettingNote(list, index, true); },
                          .markFlipped = [this, list](int index) { MarkFlipped(list, index); }});
    }
    memoBrush_.reset(CreateSolidBrush(kMemoColour));
    FitFrameToClient();
}

void TForm1::CreateValueEditors() {
    if (valueEditorsCreated_ || !window_) return;
    valueEditorsCreated_ = true;
    const int itemHeight = ScaleToDpi(kItemHeight96, dpi_);
    for (const ControlLayout& row : kLayout) {
        if (row.visible) continue;
        const HWND control = CreateControl(row);
        // Made after the rest, it went below them: raised in table order, the last ends on top.
        SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        if (row.kind == ControlKind::ListBox) SendMessageW(control, LB_SETITEMHEIGHT, 0, itemHeight);
    }
    constexpr Control kBoxes[] = {Control::Edit1, Control::Edit2, Control::Edit3};
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
        if (!pendingBoxTexts_[i].empty())
            SetWindowTextW(CreatedControl(kBoxes[i]), pendingBoxTexts_[i].c_str());
        pendingBoxTexts_[i].clear();
    }
    const std::vector<std::wstring> programs = std::exchange(pendingPrograms_, {});
    const HWND list = CreatedControl(Control::ListBox1);
    for (const std::wstring& path : programs) {
        const LRESULT added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
        if (added == LB_ERR || added == LB_ERRSPACE) throw EOutOfResources("Unable to insert a line");
    }
}

HWND TForm1::CreateControl(const ControlLayout& row) {
    const ControlClass cls = ClassOfKind(row.kind);
    DWORD style = cls.style | (row.visible ? WS_VISIBLE : 0);
    if (row.control == Control::BitBtn1) style |= BS_DEFPUSHBUTTON;
    const HWND parent = row.parent == Control::Window ? window_.get() : CreatedControl(row.parent);
    const RECT r = ScaledRect(row.rect, dpi_);
    const HWND control = CreateWindowExW(
        cls.exStyle, cls.className, Widen(row.text).c_str(), style, r.left, r.top, r.right - r.left,
        r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdOf(row.control))),
        GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
    }
    controls_[static_cast<std::size_t>(row.control)] = control;
    switch (row.kind) {
        case ControlKind::GroupBox:
            SetWindowSubclass(control, &TForm1::GroupBoxProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
            break;
        case ControlKind::ListBox:
        case ControlKind::Button:
            SetWindowSubclass(control, &TForm1::ObjectRequestProc, kSubclassId,
                              reinterpret_cast<DWORD_PTR>(this));
            break;
        case ControlKind::BitBtn:
            SetWindowSubclass(control, &TForm1::BitBtnProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
            break;
        case ControlKind::Edit:
            SetWindowSubclass(control, &TForm1::EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
            // The boxes take any length; an edit control's own default stops typing at 32767.
            SendMessageW(control, EM_LIMITTEXT, 0, 0);
            break;
        default:
            break;
    }
    return control;
}

HWND TForm1::ControlHandle(Control control) {
    if (!LayoutOf(control).visible) CreateValueEditors();
    return CreatedControl(control);
}

void TForm1::ApplyDpi(UINT dpi, const RECT* suggested) {
    dpi_ = dpi;
    for (const ControlLayout& row : kLayout) {
        const RECT r = ScaledRect(row.rect, dpi);
        // A value editor not made yet is made at the DPI of its day.
        if (CreatedControl(row.control) == nullptr) continue;
        SetWindowPos(CreatedControl(row.control), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyFont();
    ApplyGlyphs();
    if (suggested != nullptr) {
        SetWindowPos(window_.get(), nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitFrameToClient();
    RedrawWindow(window_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm1::ApplyFont() {
    font_.reset(CreateFontW(ScaleToDpi(kFontHeight96, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, Widen(kFontFace).c_str()));
    const int itemHeight = ScaleToDpi(kItemHeight96, dpi_);
    for (const ControlLayout& row : kLayout) {
        const HWND control = CreatedControl(row.control);
        if (control == nullptr) continue;
        // Not redrawn here: a new window is not shown yet, and a DPI change redraws everything after.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        // A new font resets a list box's item height, so the height comes after it.
        if (row.kind == ControlKind::CheckList || row.kind == ControlKind::ListBox) {
            SendMessageW(control, LB_SETITEMHEIGHT, 0, itemHeight);
        }
    }
}

void TForm1::ApplyGlyphs() {
    okGlyph_ = MakeButtonGlyph(Glyph::Ok, dpi_, HighContrast());
    cancelGlyph_ = MakeButtonGlyph(Glyph::Cancel, dpi_, HighContrast());
    SendMessageW(CreatedControl(Control::BitBtn1), BM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(okGlyph_.get()));
    SendMessageW(CreatedControl(Control::BitBtn2), BM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(cancelGlyph_.get()));
}

void TForm1::FitFrameToClient() {
    const SIZE frame = FrameSizeForClient();
    RECT now{};
    GetWindowRect(window_.get(), &now);
    if (now.right - now.left == frame.cx && now.bottom - now.top == frame.cy) return;
    SetWindowPos(window_.get(), nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TForm1::BitBtnProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(button, &TForm1::BitBtnProc, kSubclassId);
    auto& form = *reinterpret_cast<TForm1*>(data);
    if (message == WM_GETOBJECT) form.ObjectRequested();
    // Set before the button draws: its first paint already shows the glyph.
    if ((message == WM_PAINT || message == WM_PRINTCLIENT) && !form.okGlyph_) form.ApplyGlyphs();
    return DefSubclassProc(button, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, &TForm1::EditProc, kSubclassId);
    auto& form = *reinterpret_cast<TForm1*>(data);
    // A screen reader that starts while the focus is in a box asks the box first.
    if (message == WM_GETOBJECT) form.ObjectRequested();
    if (message != WM_CHAR) return DefSubclassProc(edit, message, wParam, lParam);
    // Typed characters only: pasted text and text the program sets never come through WM_CHAR.
    auto key = static_cast<wchar_t>(wParam);
    RunHandler(form.dialogs_, [&] {
        if (edit == form.ControlHandle(Control::Edit1)) form.Edit1KeyPress(key);
        if (edit == form.ControlHandle(Control::Edit2)) form.Edit2KeyPress(key);
        if (edit == form.ControlHandle(Control::Edit3)) form.Edit3KeyPress(key);
    });
    if (key == 0) return 0;
    return DefSubclassProc(edit, message, key, lParam);
}

}  // namespace regtweak
