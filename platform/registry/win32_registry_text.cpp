#include "platform/registry/win32_registry_text.h"

#include <vector>

namespace regtweak {

LSTATUS ReadExpandedText(HKEY key, const wchar_t* name, std::wstring& text) {
    // RRF_RT_REG_SZ takes REG_EXPAND_SZ too, expanded; asking for RRF_RT_REG_EXPAND_SZ as well is refused
    // unless the expansion is turned off.
    constexpr DWORD kFlags = RRF_RT_REG_SZ;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        LSTATUS status = RegGetValueW(key, nullptr, name, kFlags, nullptr, nullptr, &size);
        if (status != ERROR_SUCCESS) return status;
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2);
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegGetValueW(key, nullptr, name, kFlags, nullptr, buffer.data(), &size);
        // The value grew, or an environment variable in it expands to more than the size first given.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return status;
        text.assign(buffer.data());
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

}  // namespace regtweak
