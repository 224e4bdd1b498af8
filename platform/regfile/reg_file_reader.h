#pragma once
// The .reg file as regedit writes and reads it: "Windows Registry Editor Version 5.00" in UTF-16LE with a
// byte-order mark or in UTF-8 (with or without its mark, and refused at the line of the first byte that
// is not UTF-8), or "REGEDIT4" in the system's ANSI code page; keys below HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE, and below HKEY_USERS, HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG, where the program
// keeps only their places (each root also by its short name: HKCU, HKLM, HKU, HKCR, HKCC); values as
// quoted strings (escaping only \\ and \"), dword:, hex: and hex(<type>): with \ continuing a line,
// "=-" deletions, [-key] deletions and ; comments: on lines of their own (between the lines of a
// continued value too), after a key's "]" and after a value's data. Anything else refuses the whole file
// with the number of its line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regfile/reg_file.h"

namespace regtweak {

// The text of a REGEDIT4 file, bytes in the system's ANSI code page, as UTF-8; zeros stay zeros. The
// Windows build converts through the code page the system uses; without a decoder a REGEDIT4 file must be
// plain ASCII.
using AnsiDecoder = std::function<std::string(std::string_view ansi)>;

class RegFileError : public std::runtime_error {
public:
    RegFileError(std::size_t line, std::string reason);
    std::size_t line;    // from 1
    std::string reason;  // Russian, for the message that refuses the file
};

// Throws RegFileError at the first line it cannot take; nothing of the file is kept then.
std::vector<RegStatement> ReadRegFile(std::span<const std::uint8_t> bytes, const AnsiDecoder& ansi = {});

}  // namespace regtweak
