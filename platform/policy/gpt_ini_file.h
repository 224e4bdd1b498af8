#pragma once
// A gpt.ini as the bytes on disk. Windows' profile-string functions read and keep a file in UTF-16LE
// when it starts with that byte-order mark, and PowerShell 5 writes it so; every other file is taken as
// its bytes stand. The update itself (gpt_ini.h) works on text; this is the one place where a file's
// encoding is found and given back.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/policy/gpt_ini.h"

namespace regtweak {

// UpdateGptIni on the file's text, written back in the file's own encoding: UTF-16LE with its
// byte-order mark when it came so, else byte for byte as UpdateGptIni leaves the text. Every code unit
// of a UTF-16 file that the update does not touch comes back as it was, an unpaired surrogate too.
// Throws GptIniError as UpdateGptIni does, and for a UTF-16 file of an odd number of bytes; a UTF-8
// byte-order mark stays refused. A file of neither half changed is given back unchanged.
std::vector<std::uint8_t> UpdateGptIniFile(std::span<const std::uint8_t> bytes, PolicyHalves changed);

// GptIniVersion and WithGptIniVersion on the file's text, in the file's own encoding as above.
std::uint32_t GptIniFileVersion(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WithGptIniFileVersion(std::span<const std::uint8_t> bytes, std::uint32_t version);

}  // namespace regtweak
