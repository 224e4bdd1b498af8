#include "platform/text/system_message.h"

#include <windows.h>

#include <array>

#include "platform/errors.h"
#include "platform/text/utf.h"

namespace regtweak {

std::string SystemMessage(std::uint32_t code) {
    std::array<wchar_t, 1024> buffer{};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    while (length > 0 &&
           (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' ')) {
        --length;
    }
    if (length == 0) return "Error " + std::to_string(code);
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), length));
}

void ThrowSystemError(std::uint32_t code) {
    throw ESystemError(code, SystemMessage(code));
}

}  // namespace regtweak
