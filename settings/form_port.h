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

    virtual bool Checked(List list, int index) const = 0;
    virtual void SetChecked(List list, int index, bool checked) = 0;
    // The mark with its third state; a form of two states answers Checked or Cleared.
    virtual CheckMark Mark(List list, int index) const {
        return Checked(list, index) ? CheckMark::Checked : CheckMark::Cleared;
    }
    virtual void SetMark(List list, int index, CheckMark mark) {
        SetChecked(list, index, mark == CheckMark::Checked);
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
