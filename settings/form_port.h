#pragma once
// What loading and applying see of the window: the check marks, the value boxes, the allowed-programs
// list and the group caption. The main window implements it over its controls; tests over plain members.

#include <string>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"
#include "settings/check_mark.h"

namespace regtweak {

class FormPort {
public:
    virtual ~FormPort() = default;
    FormPort() = default;
    FormPort(const FormPort&) = delete;
    FormPort& operator=(const FormPort&) = delete;
    FormPort(FormPort&&) = delete;
    FormPort& operator=(FormPort&&) = delete;

    // The mark with its third state (check_mark.h); a form of two states answers Checked or Cleared.
    virtual CheckMark Mark(List list, int index) const = 0;
    virtual void SetMark(List list, int index, CheckMark mark) = 0;
    // Whether the mark is set, for what knows only on and off.
    bool Checked(List list, int index) const { return Mark(list, index) == CheckMark::Checked; }
    void SetChecked(List list, int index, bool checked) {
        SetMark(list, index, checked ? CheckMark::Checked : CheckMark::Cleared);
    }

    // Box::DriveLetters, Box::ServiceTimeout and Box::MenuDelay.
    virtual std::string BoxText(Box box) const = 0;
    virtual void SetBoxText(Box box, std::string_view text) = 0;

    // The allowed-programs list, in list order. AppendProgram throws EOutOfResources
    // ("Unable to insert a line") when the list cannot take the entry.
    virtual std::vector<std::string> Programs() const = 0;
    virtual void ClearPrograms() = 0;
    virtual void AppendProgram(std::string_view path) = 0;

    virtual void SetGroupCaption(std::string_view caption) = 0;
};

}  // namespace regtweak
