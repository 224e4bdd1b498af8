#include "app/window/shutdown_block.h"

#include "platform/text/win32_text.h"

namespace regtweak {

ShutdownBlock::ShutdownBlock(HWND window, std::string_view reason, ShutdownBlockCalls calls) noexcept
    : window_(window), calls_(calls) {
    try {
        created_ = calls_.create(window, Widen(reason).c_str()) != FALSE;
    } catch (...) {
        // Without a reason Windows still lists the program as holding the logoff up; the box says why.
    }
}

ShutdownBlock::~ShutdownBlock() {
    if (created_) calls_.destroy(window_);
}

}  // namespace regtweak
