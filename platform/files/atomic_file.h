#pragma once
// Writing a file all at once: the bytes go to a temporary file beside the target, which replaces the
// target only when it is complete, so a failure never leaves a half-written file behind.

#include <cstdint>
#include <span>
#include <string_view>

namespace regtweak {

// path is UTF-8. A target another program holds open is tried again for a bounded time
// (in_use_retry.h). On failure the temporary file is gone, any earlier file at path is as it was, and a
// std::runtime_error carries the system's message for the failing call.
void WriteFileAtomically(std::string_view path, std::span<const std::uint8_t> bytes);
// The same for a file given as pieces written one after another, so a large file made from another
// needs no joined copy.
void WriteFileAtomicallyInPieces(std::string_view path,
                                 std::span<const std::span<const std::uint8_t>> pieces);
// Deletes the file at path (UTF-8), waiting for another program to let go of it as a write does; a file
// that is not there is no error. Otherwise throws std::runtime_error with the system's message.
void DeleteFileIfPresent(std::string_view path);

}  // namespace regtweak
