#include "tools/wintool/clipboard_command.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/unique_handle.h"
#include "tools/wintool/text.h"

namespace wintool {
namespace {

struct ClipboardScope {
    ClipboardScope() = default;
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    ~ClipboardScope() { CloseClipboard(); }
};
using UniqueGlobal = regtweak::UniqueHandle<HGLOBAL, &::GlobalFree>;

}  // namespace

int SetClipboardText() {
    const std::wstring text = ToWide(ReadStdin());
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
    if (!memory) return 1;
    auto* target = static_cast<wchar_t*>(GlobalLock(memory.get()));
    if (target == nullptr) return 1;
    std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory.get());

    // Another process (Wine's clipboard manager) may hold the clipboard for a moment.
    bool opened = false;
    for (int attempt = 0; attempt < 100 && !opened; ++attempt) {
        opened = OpenClipboard(nullptr) != FALSE;
        if (!opened) Sleep(50);
    }
    if (!opened) return 1;
    const ClipboardScope scope;
    if (!EmptyClipboard()) return 1;
    if (SetClipboardData(CF_UNICODETEXT, memory.get()) == nullptr) return 1;
    // The clipboard owns the memory now.
    (void)memory.release();
    return 0;
}

}  // namespace wintool
