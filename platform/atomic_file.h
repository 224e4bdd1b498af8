#pragma once
// Writing a file all at once: the bytes go to a temporary file beside the target, which replaces the
// target only when it is complete, so a failure never leaves a half-written file behind.

#include <cstdint>
#include <span>
#include <string_view>

namespace regtweak {

// path is UTF-8. On failure the temporary file is gone, any earlier file at path is as it was, and a
// std::runtime_error carries the system's message for the failing call.
void WriteFileAtomically(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace regtweak
