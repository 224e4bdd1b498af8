#pragma once
// The drive letters of "NoDrives": bit i of the mask hides the drive whose letter has code 65 + i.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/form_port.h"

namespace regtweak {

inline constexpr int kDriveLetterCount = 26;

// 2^n for n from 1 to 30, 1 for n <= 0; larger n wrap as a 32-bit integer would.
constexpr std::int32_t PowerOfTwo(std::int32_t n) {
    if (n <= 0) return 1;
    if (n >= 32) return 0;
    return static_cast<std::int32_t>(std::uint32_t{1} << n);
}

// The bit of each drive letter, 'A' first.
inline constexpr std::array<std::int32_t, kDriveLetterCount> DrivePowers = [] {
    std::array<std::int32_t, kDriveLetterCount> powers{};
    for (int i = 0; i < kDriveLetterCount; ++i) powers[i] = PowerOfTwo(i);
    return powers;
}();

// Appends the mask's letters to driveLetters, highest bit first, then shows them once. Bits 26 to 31
// name no drive and are ignored, so a mask of -1 (every bit set, as administrators store it to hide
// all drives) shows all 26 letters.
void DecodeDriveMask(std::int32_t mask, std::string& driveLetters, FormPort& form);

// The drive-letter box shows a sorted copy; the caller's letters keep the order they were found in.
void ShowDriveLetters(std::string letters, FormPort& form);

// Throws ERangeError ("Range check error") for any byte outside 'A'..'Z'.
std::int32_t EncodeDriveMask(std::string_view text);

}  // namespace regtweak
