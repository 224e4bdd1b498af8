#pragma once
// Another program's top-level window, on a thread of its own, that hears the "Policy" broadcast OK sends
// (WM_SETTINGCHANGE naming "Policy"), or one that is stuck and answers no message until the test lets go.

#include <windows.h>

#include <atomic>
#include <string_view>
#include <thread>

#include "platform/win32_handles.h"

namespace regtweak::testing {

class PolicyListener {
public:
    enum class State { Answering, Hung };

    explicit PolicyListener(State state = State::Answering)
        : hung_(state == State::Hung), thread_([this] { Run(); }) {
        WaitForSingleObject(ready_.get(), INFINITE);
    }
    ~PolicyListener() {
        SetEvent(release_.get());
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    PolicyListener(const PolicyListener&) = delete;
    PolicyListener& operator=(const PolicyListener&) = delete;
    PolicyListener(PolicyListener&&) = delete;
    PolicyListener& operator=(PolicyListener&&) = delete;

    bool Exists() const { return window_ != nullptr; }
    // A broadcast sent to this window has been answered by the time it returns, so this holds at once.
    bool HeardPolicy() const { return heardPolicy_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<PolicyListener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_SETTINGCHANGE && lParam != 0 &&
            std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"Policy") {
            self->heardPolicy_ = true;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = L"RegTweakTestPolicyListener";
        wc.hInstance = GetModuleHandleW(nullptr);
        RegisterClassW(&wc);  // fails harmlessly once the class exists
        window_ = CreateWindowExW(0, wc.lpszClassName, L"listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for the quit message
        threadId_ = GetCurrentThreadId();
        SetEvent(ready_.get());
        // Stuck: no message is answered until the test lets go, long after any broadcast returned.
        if (hung_) WaitForSingleObject(release_.get(), INFINITE);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        if (window_ != nullptr) DestroyWindow(window_);
    }

    bool hung_;
    UniqueKernelHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueKernelHandle release_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    std::atomic<bool> heardPolicy_{false};
    std::thread thread_;  // last: it starts once every member above is made
};

}  // namespace regtweak::testing
