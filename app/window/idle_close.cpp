#include "app/window/idle_close.h"

#include <algorithm>

namespace regtweak {
namespace {

// The tick of the thread's last keyboard or mouse message; the hook has no object to reach.
thread_local ULONGLONG lastInput = 0;

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

IdleClose::IdleClose(HWND window, std::chrono::milliseconds after) : window_(window), after_(after) {
    lastInput = GetTickCount64();
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, &OnMessage, nullptr, GetCurrentThreadId());
    // Looked at four times within the time, and at least every half minute.
    const auto period = std::clamp<std::chrono::milliseconds>(after / 4, std::chrono::milliseconds(50),
                                                              std::chrono::seconds(30));
    SetTimer(window_, kTimerId, static_cast<UINT>(period.count()), nullptr);
}

IdleClose::~IdleClose() {
    KillTimer(window_, kTimerId);
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
}

bool IdleClose::Expired() const {
    // Without the hook no input is seen: the window closes all the same, which is the safe side.
    return GetTickCount64() - lastInput >= static_cast<ULONGLONG>(after_.count());
}

LRESULT CALLBACK IdleClose::OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE && IsInput(reinterpret_cast<const MSG*>(lParam)->message))
        lastInput = GetTickCount64();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace regtweak
