#pragma once
// What OK stores for one setting, worked out from the window's state. The writer stores it setting by
// setting (so a bad drive-letter box stops the write exactly at that setting); the exports take all
// thirty at once.

#include <cstdint>
#include <string>
#include <vector>

#include "settings/catalogue.h"
#include "settings/check_mark.h"
#include "settings/form_port.h"

namespace regtweak {

struct ChosenSetting {
    const Setting* setting = nullptr;
    // The mark with its third state (check_mark.h): set stores, cleared deletes, and on a policy "Не задано"
    // leaves the setting out of its files.
    CheckMark mark = CheckMark::Cleared;
    bool On() const noexcept { return mark == CheckMark::Checked; }
    // When on: Flag 1, DriveMask the mask, ProgramList the switch 1.
    std::int32_t dword = 0;
    // When on: TextValue the box's text, TextFlag the text stored for the mark.
    std::string text;
    // When on, ProgramList only: the entries in list order, stored as "1".."n".
    std::vector<std::string> programs;
};

// Throws ERangeError ("Range check error") for a set drive mask whose box holds a non-letter.
ChosenSetting ChooseSetting(const FormPort& form, const Setting& setting);

}  // namespace regtweak
