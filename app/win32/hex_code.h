#pragma once
// An error code as the failure messages show it: 0x and upper-case hex digits, no leading zeros.

#include <windows.h>

#include <string>

namespace regtweak {

inline std::string HexCode(DWORD code) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    do {
        hex.insert(hex.begin(), kDigits[code % 16]);
        code /= 16;
    } while (code != 0);
    return "0x" + hex;
}

}  // namespace regtweak
