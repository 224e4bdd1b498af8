#pragma once
// Every control of the main window, declared once at 96 pixels per inch. Creation, scaling, z-order and
// tab order all walk this table; no other file holds a pixel position of the window.

#include <windows.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace regtweak {

// In table order, which is also the stacking order of the window's direct children, bottom to top.
enum class Control {
    GroupBox1,
    User,
    Memo1,
    GroupBox2,
    Users,
    BitBtn1,
    BitBtn2,
    Edit1,
    ListBox1,
    Button1,
    Button2,
    Edit2,
    Edit3,
    Window,  // the form itself, as a parent
};

enum class ControlKind { GroupBox, CheckList, Memo, BitBtn, Edit, ListBox, Button };

struct Rect96 {
    int left;
    int top;
    int width;
    int height;
};

struct ControlLayout {
    Control control;
    ControlKind kind;
    Control parent;
    Rect96 rect;   // relative to the parent's client area
    int tabOrder;  // within the parent
    std::string_view text;
    bool visible;
};

inline constexpr int kBaseDpi = 96;
inline constexpr SIZE kClientSize96{581, 526};
// A fixed single border; the title bar offers the system menu and minimising only.
inline constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
inline constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
inline constexpr int kFontHeight96 = -11;
inline constexpr int kItemHeight96 = 13;
inline constexpr COLORREF kMemoColour = RGB(236, 234, 230);
inline constexpr std::string_view kFormCaption = "Настройки реестра";
inline constexpr std::string_view kFontFace = "MS Sans Serif";

// One row per control reads as the table it is.
// clang-format off
inline constexpr std::array<ControlLayout, 13> kLayout{{
    {Control::GroupBox1, ControlKind::GroupBox,  Control::Window,    {8, 16, 569, 473},   0, "Для пользователя",       true},
    {Control::User,      ControlKind::CheckList, Control::GroupBox1, {8, 24, 553, 145},   0, "",                       true},
    {Control::Memo1,     ControlKind::Memo,      Control::GroupBox1, {8, 360, 553, 105},  1, "",                       true},
    {Control::GroupBox2, ControlKind::GroupBox,  Control::Window,    {8, 192, 569, 177},  1, "Для всех пользователей", true},
    {Control::Users,     ControlKind::CheckList, Control::GroupBox2, {8, 24, 553, 145},   0, "",                       true},
    {Control::BitBtn1,   ControlKind::BitBtn,    Control::Window,    {136, 496, 75, 25},  2, "OK",                     true},
    {Control::BitBtn2,   ControlKind::BitBtn,    Control::Window,    {344, 496, 75, 25},  3, "Cancel",                 true},
    {Control::Edit1,     ControlKind::Edit,      Control::Window,    {448, 458, 121, 21}, 4, "",                       false},
    {Control::ListBox1,  ControlKind::ListBox,   Control::Window,    {17, 408, 489, 73},  5, "",                       false},
    {Control::Button1,   ControlKind::Button,    Control::Window,    {508, 441, 60, 20},  6, "Добавить",               false},
    {Control::Button2,   ControlKind::Button,    Control::Window,    {508, 460, 60, 20},  7, "Удалить",                false},
    {Control::Edit2,     ControlKind::Edit,      Control::Window,    {448, 459, 121, 21}, 8, "",                       false},
    {Control::Edit3,     ControlKind::Edit,      Control::Window,    {448, 459, 121, 21}, 9, "",                       false},
}};
// clang-format on
// clang-format on

constexpr const ControlLayout& LayoutOf(Control c) {
    return kLayout[static_cast<std::size_t>(c)];
}

// Child-window identifiers, as WM_COMMAND and WM_DRAWITEM report them.
constexpr int ControlIdOf(Control c) {
    return 100 + static_cast<int>(c);
}
constexpr bool IsControlId(int id) {
    return id >= 100 && id < 100 + static_cast<int>(kLayout.size());
}
constexpr Control ControlOfId(int id) {
    return static_cast<Control>(id - 100);
}

// Pixels at 96 DPI to pixels at dpi, rounded as the system rounds (MulDiv).
int ScaleToDpi(int pixels96, UINT dpi);
// The control's rectangle in its parent's client area at dpi: each of left, top, width and height
// is scaled on its own, so sizes stay what the table says after rounding.
RECT ScaledRect(const Rect96& rect, UINT dpi);

// The Win32 class and style of a kind of control (without WS_VISIBLE, which the table decides).
struct ControlClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};
ControlClass ClassOfKind(ControlKind kind);

// The controls that can take part in tab order (all but the group boxes and the description pane), in
// the order Tab visits them: by the parent's tab order first, then by the control's own. Hidden and
// disabled ones are skipped when the key is pressed.
std::vector<Control> TabSequence();

}  // namespace regtweak
