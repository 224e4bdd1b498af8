#pragma once
// What the user can change in the window, taken as a whole: every check mark, the three value boxes
// and the allowed-programs list. Two of them compared tell whether anything changed since a load.

#include <string>
#include <vector>

#include "settings/catalogue.h"
#include "settings/form_port.h"

namespace regtweak {

struct FormState {
    std::vector<bool> marks;  // catalogue order
    std::vector<std::string> boxes;
    std::vector<std::string> programs;

    bool operator==(const FormState&) const = default;
};

inline constexpr Box kTextBoxes[] = {Box::DriveLetters, Box::ServiceTimeout, Box::MenuDelay};

inline FormState FormStateOf(const FormPort& form) {
    FormState state;
    for (const Setting& s : kCatalogue) state.marks.push_back(form.Checked(s.list, s.index));
    for (const Box box : kTextBoxes) state.boxes.push_back(form.BoxText(box));
    state.programs = form.Programs();
    return state;
}

// The window as it starts, before anything is loaded: every mark cleared, the boxes and the list empty.
inline void ClearForm(FormPort& form) {
    for (const Setting& s : kCatalogue) form.SetChecked(s.list, s.index, false);
    for (const Box box : kTextBoxes) form.SetBoxText(box, "");
    form.ClearPrograms();
}

}  // namespace regtweak
