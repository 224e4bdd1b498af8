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

bool SessionEndRefusal::Refuse(HWND window, const std::string& failure) {
    // A second refusal keeps the first reason: the hive is the same one.
    if (!block_) block_.emplace(window, std::string_view(failure).substr(0, failure.find('\n')), calls_);
    const bool post = failure_.empty();
    failure_ = failure;
    return post;
}

}  // namespace regtweak
