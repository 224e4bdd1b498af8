#pragma once
// The reason Windows shows beside the program in its list of what holds up a logoff or shutdown, for as
// long as the object lives. Without it Windows says only that the program is not responding.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace regtweak {

// ShutdownBlockReasonCreate and ShutdownBlockReasonDestroy. Wine keeps no reason to read back, so a test
// passes its own pair and sees exactly what Windows would be told.
struct ShutdownBlockCalls {
    BOOL(WINAPI* create)(HWND window, LPCWSTR reason) = &ShutdownBlockReasonCreate;
    BOOL(WINAPI* destroy)(HWND window) = &ShutdownBlockReasonDestroy;
};

class ShutdownBlock {
public:
    ShutdownBlock(HWND window, std::string_view reason, ShutdownBlockCalls calls = {}) noexcept;
    ~ShutdownBlock();
    ShutdownBlock(const ShutdownBlock&) = delete;
    ShutdownBlock& operator=(const ShutdownBlock&) = delete;
    ShutdownBlock(ShutdownBlock&&) = delete;
    ShutdownBlock& operator=(ShutdownBlock&&) = delete;

private:
    HWND window_;
    ShutdownBlockCalls calls_;
    bool created_ = false;
};

// A hive that would not unload when the session was asked to end. Microsoft: a block reason "does not
// replace the need to return FALSE" from WM_QUERYENDSESSION, and a program that returns TRUE is closed
// whatever reason it gave; a box shown inside the message holds it up past the five seconds Windows waits.
// So the session is refused, the reason kept until the hive is unloaded, and the box shown after the
// answer.
class SessionEndRefusal {
public:
    explicit SessionEndRefusal(ShutdownBlockCalls calls) : calls_(calls) {}

    // A refusal with this failure: Windows is given its first line, which names the profile, as the
    // reason (it shows one only for a moment). True when the box is not already waiting to be shown,
    // and so is to be posted.
    bool Refuse(HWND window, const std::string& failure);
    // The failure for the box, once; empty when there is none to show.
    std::string TakeFailure() { return std::exchange(failure_, {}); }
    // The hive is unloaded: the reason goes.
    void Unloaded() noexcept { block_.reset(); }
    bool Refusing() const noexcept { return block_.has_value(); }

private:
    ShutdownBlockCalls calls_;
    std::optional<ShutdownBlock> block_;
    std::string failure_;  // waiting for the posted box
};

// Posted to the main window by a refusal, so that its box comes after the answer.
inline constexpr UINT kShowSessionEndFailure = WM_APP + 0x45;

// WM_QUERYENDSESSION's lParam bit that says Windows ends the session whatever the answer.
inline bool SessionEndIsForced(LPARAM flags) {
    return (static_cast<ULONG_PTR>(flags) & ENDSESSION_CRITICAL) != 0;
}

}  // namespace regtweak
