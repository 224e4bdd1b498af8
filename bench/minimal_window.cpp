// The start-up floor: a program that only registers a class and opens one empty window, built by the
// same toolchain with the same flags as RegTweak.exe. Its title is what the start-up probe waits for.
// Built a second time as themed_window, with RegTweak's manifest and a button, a list and an edit: the
// floor of a program with the themed common controls (version 6).

#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): mingw declares it with Hungarian names
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"MinimalWindow";
    if (!RegisterClassW(&windowClass)) return 1;
    HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Minimal window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 585, 530, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
#ifdef THEMED_CONTROLS
    // The kinds of controls RegTweak's window holds, under its manifest: what the themed common
    // controls alone add to a start.
    constexpr const wchar_t* kClasses[] = {L"BUTTON", L"LISTBOX", L"EDIT"};
    for (int i = 0; i < 3; ++i) {
        CreateWindowExW(0, kClasses[i], L"", WS_CHILD | WS_VISIBLE, 10, 10 + 40 * i, 120, 30, window, nullptr,
                        instance, nullptr);
    }
#endif
    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
