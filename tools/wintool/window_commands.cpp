#include "tools/wintool/window_commands.h"

#include <windows.h>

#include <cstdio>

#include <string>
#include <vector>

#include "tools/wintool/text.h"

namespace wintool {
namespace {

constexpr UINT kReplyTimeoutMs = 3000;
constexpr DWORD kPollMs = 50;

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// False when the program does not answer in time; a hung program must not hang the tool.
bool Ask(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_BLOCK, kReplyTimeoutMs,
                             &answer)) {
        return false;
    }
    result = static_cast<LRESULT>(answer);
    return true;
}

std::wstring TextOf(HWND window) {
    LRESULT length = 0;
    if (!Ask(window, WM_GETTEXTLENGTH, 0, 0, length) || length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), copied)) return {};
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    return text;
}

bool IsListBox(HWND window) {
    wchar_t real[256] = {};
    RealGetWindowClassW(window, real, 256);
    const std::wstring name = ClassOf(window);
    return CompareStringOrdinal(real, -1, L"ListBox", -1, TRUE) == CSTR_EQUAL ||
           CompareStringOrdinal(name.c_str(), -1, L"ListBox", -1, TRUE) == CSTR_EQUAL;
}

// Polls until the predicate finds a window or the time is up.
template <typename Find>
HWND WaitFor(double seconds, Find find) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    for (;;) {
        if (HWND window = find(); window != nullptr) return window;
        if (GetTickCount64() >= deadline) return nullptr;
        Sleep(kPollMs);
    }
}

HWND VisibleTopLevel(const wchar_t* windowClass, const std::wstring& title) {
    HWND window = FindWindowW(windowClass, title.c_str());
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Number(long long value) {
    return std::to_string(value);
}

// "kind|class|id|visible|enabled|x,y,w,h|text". A control's rectangle is in the client coordinates of
// `top`; the top-level window's own line gives its client area, placed in screen coordinates.
std::string ControlLine(const char* kind, HWND window, HWND top) {
    RECT rect{};
    if (window == top) {
        GetClientRect(window, &rect);
        MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    } else {
        GetWindowRect(window, &rect);
        MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&rect), 2);
    }
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    return std::string(kind) + "|" + Escape(ClassOf(window)) + "|" + Number(GetDlgCtrlID(window)) + "|" +
           ((style & WS_VISIBLE) ? "1" : "0") + "|" + ((style & WS_DISABLED) ? "0" : "1") + "|" +
           Number(rect.left) + "," + Number(rect.top) + "," + Number(rect.right - rect.left) + "," +
           Number(rect.bottom - rect.top) + "|" + Escape(TextOf(window)) + "\n";
}

// "item|index|data|selected|x,y,w,h|text" for every entry of a list box; the rectangle is the entry's
// row in the client coordinates of `top`, so that a test can point the mouse at it. A row scrolled out
// of sight lies outside the list's own rectangle.
std::string ItemLines(HWND list, HWND top) {
    std::string out;
    LRESULT count = 0;
    if (!Ask(list, LB_GETCOUNT, 0, 0, count)) return out;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = 0, data = 0, selected = 0;
        std::wstring text;
        if (Ask(list, LB_GETTEXTLEN, i, 0, length) && length > 0) {
            text.assign(static_cast<std::size_t>(length) + 1, L'\0');
            LRESULT copied = 0;
            if (!Ask(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()), copied) || copied < 0)
                copied = 0;
            text.resize(static_cast<std::size_t>(copied));
        }
        Ask(list, LB_GETITEMDATA, i, 0, data);
        Ask(list, LB_GETSEL, i, 0, selected);
        RECT row{};
        LRESULT found = LB_ERR;
        if (!Ask(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&row), found) || found == LB_ERR) row = {};
        MapWindowPoints(list, top, reinterpret_cast<POINT*>(&row), 2);
        out += "item|" + Number(i) + "|" + Number(data) + "|" + (selected > 0 ? "1" : "0") + "|" +
               Number(row.left) + "," + Number(row.top) + "," + Number(row.right - row.left) + "," +
               Number(row.bottom - row.top) + "|" + Escape(text) + "\n";
    }
    return out;
}

}  // namespace

int WaitWindow(const std::wstring& title, double seconds) {
    return WaitFor(seconds, [&] { return VisibleTopLevel(nullptr, title); }) != nullptr ? 0 : 1;
}

int DumpTexts(const std::wstring& title) {
    HWND top = FindWindowW(nullptr, title.c_str());
    if (top == nullptr) return 1;
    std::string out = ControlLine("window", top, top);
    for (HWND child : Descendants(top)) {
        out += ControlLine("control", child, top);
        if (IsListBox(child)) out += ItemLines(child, top);
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) && info.hwndFocus != nullptr) {
        out += "focus|" + Escape(ClassOf(info.hwndFocus)) + "|" + Number(GetDlgCtrlID(info.hwndFocus)) + "\n";
    }
    Print(out);
    return 0;
}

int WaitMessageBox(const std::wstring& title, double seconds) {
    HWND box = WaitFor(seconds, [&] { return VisibleTopLevel(L"#32770", title); });
    if (box == nullptr) return 1;
    std::string out;
    for (HWND child : Descendants(box)) {
        if (CompareStringOrdinal(ClassOf(child).c_str(), -1, L"Static", -1, TRUE) != CSTR_EQUAL) continue;
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
        if (const std::wstring text = TextOf(child); !text.empty()) out += ToUtf8(text) + "\n";
    }
    Print(out);
    return 0;
}

int PressButton(const std::wstring& title, const std::wstring& buttonText) {
    HWND top = FindWindowW(nullptr, title.c_str());
    if (top == nullptr) return 1;
    for (HWND child : Descendants(top)) {
        if (CompareStringOrdinal(ClassOf(child).c_str(), -1, L"Button", -1, TRUE) != CSTR_EQUAL) continue;
        std::wstring text = TextOf(child);
        std::erase(text, L'&');
        if (text != buttonText) continue;
        // Posted, not sent: a click that opens a modal dialog would otherwise hold this tool until that
        // dialog closes. WM_COMMAND reaches the owner even while the window is not the active one, which
        // BM_CLICK does not promise.
        const WPARAM command = MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED);
        return PostMessageW(GetParent(child), WM_COMMAND, command, reinterpret_cast<LPARAM>(child)) ? 0 : 1;
    }
    return 1;
}

int CloseWindow(const std::wstring& title) {
    HWND top = FindWindowW(nullptr, title.c_str());
    return top != nullptr && PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
}

int EndSession(const std::wstring& title) {
    HWND top = FindWindowW(nullptr, title.c_str());
    if (top == nullptr) return 1;
    DWORD_PTR mayEnd = 0;
    if (!SendMessageTimeoutW(top, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &mayEnd))
        return 1;
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(top, WM_ENDSESSION, mayEnd != 0 ? TRUE : FALSE, ENDSESSION_LOGOFF,
                             SMTO_ABORTIFHUNG, 10000, &ignored)) {
        return 1;
    }
    std::printf("%d\n", mayEnd != 0 ? 1 : 0);
    return 0;
}

int HoldDesktop(const std::wstring& title, double seconds) {
    HWND window = CreateWindowExW(0, L"STATIC", title.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return 1;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(window);
    return 0;
}

}  // namespace wintool
