#pragma once
// UTF-8 inside the program, UTF-16 at the Windows boundary: the one place where text changes form.
// Windows lets names and data hold a surrogate without its partner (file names can), and the program
// must write back unchanged what it read: such a unit passes through in its three-byte form (as WTF-8
// does) and comes back as itself. Any other ill-formed input becomes U+FFFD; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace regtweak {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Where text stops being UTF-8 as a file in UTF-8 must be: the offset of the first byte of the first
// ill-formed sequence, a surrogate's three-byte form included; nothing when all of it is well formed.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view text);

// Registry string data: UTF-16LE bytes. Decoding stops at the first zero code unit; an odd trailing
// byte is dropped. Encoding appends one zero code unit as the terminator.
std::string RegistryBytesToUtf8(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> Utf8ToRegistryBytes(std::string_view text);

}  // namespace regtweak
