#pragma once
// The reason Windows shows beside the program in its list of what holds up a logoff or shutdown, for as
// long as the object lives. Without it Windows says only that the program is not responding.

#include <windows.h>

#include <string_view>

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

}  // namespace regtweak
