#pragma once
// The window's state as a .reg file, in the form regedit writes and reads: importing it on any machine
// leaves the thirty settings as OK would leave them there.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "settings/chosen_setting.h"

namespace regtweak {

// The key names the two roots are written as. A test maps them below a scratch key so that an import
// cannot reach the real settings.
struct RegExportRoots {
    std::string currentUser = "HKEY_CURRENT_USER";
    std::string localMachine = "HKEY_LOCAL_MACHINE";
};

// The text of the file, UTF-8 with CRLF line ends.
std::string RegFileText(std::span<const ChosenSetting> chosen, const RegExportRoots& roots = {});

// The bytes of the file: UTF-16LE after a byte-order mark, the only encoding of "Version 5.00".
std::vector<std::uint8_t> RegFileBytes(std::span<const ChosenSetting> chosen,
                                       const RegExportRoots& roots = {});

}  // namespace regtweak
