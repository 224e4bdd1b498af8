#pragma once
// The system's own text for a Win32 error code, as the error box shows it to the user.

#include <cstdint>
#include <string>

namespace regtweak {

// Without its trailing line break; "Error N" when the system has no text for the code.
std::string SystemMessage(std::uint32_t code);

// Throws ESystemError with the code and the system's text for it.
[[noreturn]] void ThrowSystemError(std::uint32_t code);

}  // namespace regtweak
