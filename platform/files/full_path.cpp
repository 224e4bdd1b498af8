#include "platform/files/full_path.h"

#include <windows.h>

#include "platform/files/extended_path.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

std::wstring FullPathW(const std::wstring& wide) {
    // The \\?\ forms are full already, and GetFullPathNameW would keep them as they are.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return wide;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

std::string FullPathName(std::string_view path) {
    if (path.empty()) return {};
    return Narrow(FullPathW(Widen(path)));
}

std::wstring Win32FilePath(std::string_view path) {
    if (path.empty()) return {};
    // Already in the form: nothing of it is the system's to resolve.
    if (path.starts_with("\\\\?\\")) return Widen(path);
    return Widen(ExtendedLengthPath(FullPathName(path)));
}

}  // namespace regtweak
