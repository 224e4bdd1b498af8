#pragma once
// Writing a file all at once: the bytes go to a temporary file beside the target, which replaces the
// target only when it is complete, so a failure never leaves a half-written file behind. A file replaced
// keeps what Windows keeps for a file saved in place: its owner, group and permissions, its audit entries
// where this token may read them, and its hidden, system, archive and not-indexed attributes. A deny entry
// on a policy file is how an account is exempted from the policy, so it must outlive every write.

#include <cstdint>
#include <span>
#include <string_view>

namespace regtweak {

class FileCalls;

// What the temporary files' names start with; they end in ".tmp" (GetTempFileNameW's names).
inline constexpr wchar_t kTemporaryFilePrefix[] = L"rgt";

// path is UTF-8. A target another program holds open is tried again for a bounded time
// (in_use_retry.h). On failure the temporary file is gone, any earlier file at path is as it was, and a
// std::runtime_error carries the system's message for the failing call.
void WriteFileAtomically(std::string_view path, std::span<const std::uint8_t> bytes);
// The same for a file given as pieces written one after another, so a large file made from another
// needs no joined copy.
void WriteFileAtomicallyInPieces(std::string_view path,
                                 std::span<const std::span<const std::uint8_t>> pieces);
// The same through the given calls (file_calls.h).
void WriteFileAtomicallyInPieces(std::string_view path, std::span<const std::span<const std::uint8_t>> pieces,
                                 FileCalls& calls);
// Deletes the file at path (UTF-8), waiting for another program to let go of it as a write does; a file
// that is not there is no error. Otherwise throws std::runtime_error with the system's message.
void DeleteFileIfPresent(std::string_view path);
// Deletes the temporary files a write that was killed left in the folder (UTF-8). Never throws: a file it
// cannot delete stays.
void RemoveLeftoverTemporaryFiles(std::string_view folder) noexcept;

}  // namespace regtweak
