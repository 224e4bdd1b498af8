#pragma once
// What the user can change in the window, taken as a whole: every check mark, the three value boxes
// and the allowed-programs list. The window's state compared with what loading the registry gives tells
// whether the user changed anything since the window was loaded.

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/catalogue.h"
#include "settings/check_mark.h"
#include "settings/form_port.h"

namespace regtweak {

inline constexpr Box kTextBoxes[] = {Box::DriveLetters, Box::ServiceTimeout, Box::MenuDelay};

// The place of a box's text in FormState::boxes.
inline std::size_t TextBoxIndexOf(Box box) {
    const auto at = std::find(std::begin(kTextBoxes), std::end(kTextBoxes), box);
    if (at == std::end(kTextBoxes)) throw std::logic_error("the box has no text");
    return static_cast<std::size_t>(at - std::begin(kTextBoxes));
}

struct FormState {
    std::vector<CheckMark> marks = std::vector<CheckMark>(kCatalogue.size());  // catalogue order
    std::vector<std::string> boxes = std::vector<std::string>(std::size(kTextBoxes));
    std::vector<std::string> programs;

    bool operator==(const FormState&) const = default;
};

inline FormState FormStateOf(const FormPort& form) {
    FormState state;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        state.marks[i] = form.Mark(kCatalogue[i].list, kCatalogue[i].index);
    for (std::size_t i = 0; i < std::size(kTextBoxes); ++i) state.boxes[i] = form.BoxText(kTextBoxes[i]);
    state.programs = form.Programs();
    return state;
}

// The window as it starts, before anything is loaded: every mark cleared, the boxes and the list empty.
inline void ClearForm(FormPort& form) {
    for (const Setting& s : kCatalogue) form.SetChecked(s.list, s.index, false);
    for (const Box box : kTextBoxes) form.SetBoxText(box, "");
    form.ClearPrograms();
}

// A form that is only its state, starting as the window starts: what loading would show, without a window.
class StateForm final : public FormPort {
public:
    FormState state;

    CheckMark Mark(List list, int index) const override { return state.marks[MarkAt(list, index)]; }
    void SetMark(List list, int index, CheckMark mark) override { state.marks[MarkAt(list, index)] = mark; }
    std::string BoxText(Box box) const override { return state.boxes[TextBoxIndexOf(box)]; }
    void SetBoxText(Box box, std::string_view text) override {
        state.boxes[TextBoxIndexOf(box)] = std::string(text);
    }
    std::vector<std::string> Programs() const override { return state.programs; }
    void ClearPrograms() override { state.programs.clear(); }
    void AppendProgram(std::string_view path) override { state.programs.emplace_back(path); }
    void SetGroupCaption(std::string_view) override {}

private:
    static std::size_t MarkAt(List list, int index) {
        const std::size_t at = CatalogueIndexOf(list, index);
        if (at == kCatalogue.size()) throw std::out_of_range("no such setting");
        return at;
    }
};

// Passes everything to a form and keeps what was set, so that what a loading gave the window is known
// without reading the window back. It starts from the state the form holds.
class RecordingForm final : public FormPort {
public:
    RecordingForm(FormPort& form, FormState start) : form_(form) { recorded_.state = std::move(start); }

    CheckMark Mark(List list, int index) const override { return form_.Mark(list, index); }
    void SetMark(List list, int index, CheckMark mark) override {
        form_.SetMark(list, index, mark);
        recorded_.SetMark(list, index, mark);
    }
    std::string BoxText(Box box) const override { return form_.BoxText(box); }
    void SetBoxText(Box box, std::string_view text) override {
        form_.SetBoxText(box, text);
        recorded_.SetBoxText(box, text);
    }
    std::vector<std::string> Programs() const override { return form_.Programs(); }
    void ClearPrograms() override {
        form_.ClearPrograms();
        recorded_.ClearPrograms();
    }
    void AppendProgram(std::string_view path) override {
        form_.AppendProgram(path);
        recorded_.AppendProgram(path);
    }
    void SetGroupCaption(std::string_view caption) override { form_.SetGroupCaption(caption); }

    FormState& State() { return recorded_.state; }

private:
    FormPort& form_;
    StateForm recorded_;
};

}  // namespace regtweak
