#include "settings/drive_mask.h"

#include <algorithm>

#include "platform/errors.h"

namespace regtweak {

void DecodeDriveMask(std::int32_t mask, std::string& driveLetters, FormPort& form) {
    for (int i = kDriveLetterCount - 1; i >= 0; --i) {
        if ((mask & DrivePowers[i]) != 0) driveLetters.push_back(static_cast<char>('A' + i));
    }
    ShowDriveLetters(driveLetters, form);
}

void ShowDriveLetters(std::string letters, FormPort& form) {
    // Compared as unsigned bytes, the order the box has always used.
    std::sort(letters.begin(), letters.end(),
              [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
    form.SetBoxText(Box::DriveLetters, letters);
}

std::int32_t EncodeDriveMask(std::string_view text) {
    std::int32_t mask = 0;
    for (const char c : text) {
        const int i = static_cast<unsigned char>(c) - 'A';
        if (i < 0 || i >= kDriveLetterCount) throw ERangeError("Range check error");
        mask |= DrivePowers[i];
    }
    return mask;
}

}  // namespace regtweak
