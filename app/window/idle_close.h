#pragma once
// A window left open in someone else's session closes as Cancel does after a time without the keyboard
// or the mouse: a teacher who typed an administrator's password into a pupil's session and walked away
// would leave the pupil an administrator's file dialogs, from which any program starts as the
// administrator.
//
// Only input to this program's windows counts, taken from the messages its thread's loops retrieve
// (modal boxes and dialogs included) by a thread hook. GetLastInputInfo is the whole session's: the
// pupil typing in another program would keep the teacher's window open.

#include <windows.h>

#include <chrono>

namespace regtweak {

class IdleClose {
public:
    static constexpr std::chrono::milliseconds kAfter = std::chrono::minutes(10);
    // The WM_TIMER the window receives to look again.
    static constexpr UINT_PTR kTimerId = 0x1D1E;

    // Starts watching the thread's input, with a timer on window. One per thread.
    IdleClose(HWND window, std::chrono::milliseconds after);
    ~IdleClose();
    IdleClose(const IdleClose&) = delete;
    IdleClose& operator=(const IdleClose&) = delete;
    IdleClose(IdleClose&&) = delete;
    IdleClose& operator=(IdleClose&&) = delete;

    // At the timer: whether the time without input has passed.
    bool Expired() const;

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam);

    HWND window_;
    std::chrono::milliseconds after_;
    HHOOK hook_ = nullptr;
};

}  // namespace regtweak
