#pragma once
// Window states for the export tests, as the thirty ChosenSettings OK would store for them.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"
#include "settings/chosen_setting.h"

namespace regtweak::testing {

using Chosen = std::vector<ChosenSetting>;

// Every mark cleared: nothing but deletions.
inline Chosen AllOff() {
    Chosen chosen;
    for (const Setting& s : kCatalogue) {
        ChosenSetting c;
        c.setting = &s;
        chosen.push_back(c);
    }
    return chosen;
}

// Every mark set with empty boxes and an empty list; MinAnimate stores "0" for its mark.
inline Chosen AllOn() {
    Chosen chosen = AllOff();
    for (ChosenSetting& c : chosen) {
        c.mark = CheckMark::Checked;
        c.dword = c.setting->kind == Kind::DriveMask ? 0 : 1;
        if (c.setting->kind == Kind::TextFlag) c.text = "0";
    }
    return chosen;
}

inline ChosenSetting& Named(Chosen& chosen, std::string_view value) {
    const auto found = std::find_if(chosen.begin(), chosen.end(),
                                    [value](const ChosenSetting& c) { return c.setting->value == value; });
    if (found == chosen.end()) throw std::invalid_argument(std::string(value));
    return *found;
}

// All on, with values in every box and three programs whose paths need escaping.
inline Chosen AllOnWithValues() {
    Chosen chosen = AllOn();
    Named(chosen, "NoDrives").dword = 0x03FFFFFF;  // A to Z
    Named(chosen, "MenuShowDelay").text = "200";
    Named(chosen, "WaitToKillServiceTimeout").text = "20000";
    Named(chosen, "RestrictRun").programs = {
        "C:\\Program Files\\Блокнот\\notepad.exe",
        "\\\\server\\share\\\"quoted\".exe",
        "calc.exe",
    };
    return chosen;
}

}  // namespace regtweak::testing
