#pragma once
// The window as loading and applying see it, over the program's own FormState, which a test sets and
// inspects directly, beside what only a test needs: the caption, a list that fills up, and how often
// the drive-letter box was set.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "settings/catalogue.h"
#include "settings/check_mark.h"
#include "settings/form_port.h"
#include "settings/form_state.h"

namespace regtweak {

// A state as a failed expectation shows it: the marks in catalogue order (1 checked, 0 cleared,
// - not stated), the three boxes and the list.
inline void PrintTo(const FormState& s, std::ostream* os) {
    static constexpr char kMarkChar[] = {'0', '1', '-'};
    *os << "{User ";
    for (std::size_t i = 0; i < s.marks.size(); ++i) {
        if (i == kUserSettingCount) *os << " Users ";
        *os << kMarkChar[static_cast<std::size_t>(s.marks[i])];
    }
    *os << " Edit1 \"" << s.boxes[TextBoxIndexOf(Box::DriveLetters)] << "\" Edit2 \""
        << s.boxes[TextBoxIndexOf(Box::ServiceTimeout)] << "\" Edit3 \""
        << s.boxes[TextBoxIndexOf(Box::MenuDelay)] << "\" list [";
    for (const auto& p : s.programs) *os << '"' << p << "\" ";
    *os << "]}";
}

namespace testing {

// A mark's place in FormState::marks; an index the list does not have is refused as a list box refuses it.
inline std::size_t MarkIndexOf(List list, int index) {
    const std::size_t at = CatalogueIndexOf(list, index);
    if (at == kCatalogue.size()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return at;
}

// A state's marks as on and off, and its boxes' texts, for tests that build or inspect one.
inline bool IsChecked(const FormState& s, List list, int index) {
    return s.marks[MarkIndexOf(list, index)] == CheckMark::Checked;
}
inline bool IsChecked(const FormState& s, const Setting& setting) {
    return IsChecked(s, setting.list, setting.index);
}
inline void Set(FormState& s, List list, int index, bool on = true) {
    s.marks[MarkIndexOf(list, index)] = on ? CheckMark::Checked : CheckMark::Cleared;
}
inline void Set(FormState& s, const Setting& setting, bool on = true) {
    Set(s, setting.list, setting.index, on);
}
inline void Clear(FormState& s, List list, int index) {
    Set(s, list, index, false);
}
inline void Clear(FormState& s, const Setting& setting) {
    Set(s, setting, false);
}
// Every mark of both lists at once.
inline void SetAll(FormState& s, bool on = true) {
    std::fill(s.marks.begin(), s.marks.end(), on ? CheckMark::Checked : CheckMark::Cleared);
}
inline std::string& Text(FormState& s, Box box) {
    return s.boxes[TextBoxIndexOf(box)];
}
inline const std::string& Text(const FormState& s, Box box) {
    return s.boxes[TextBoxIndexOf(box)];
}

class FakeForm final : public FormPort {
public:
    FormState state;
    std::string caption;
    // When set, AppendProgram refuses entries beyond this many, as a full list box does.
    std::optional<std::size_t> programCapacity;
    // How often the drive-letter box's text was set: decoding must show its letters exactly once.
    int driveLetterWrites = 0;

    bool IsChecked(List list, int index) const { return testing::IsChecked(state, list, index); }
    bool IsChecked(const Setting& s) const { return testing::IsChecked(state, s); }
    void Set(List list, int index, bool on = true) { testing::Set(state, list, index, on); }
    void Set(const Setting& s, bool on = true) { testing::Set(state, s, on); }
    void Clear(List list, int index) { testing::Clear(state, list, index); }
    void Clear(const Setting& s) { testing::Clear(state, s); }
    void SetAll(bool on = true) { testing::SetAll(state, on); }
    std::string& Text(Box box) { return testing::Text(state, box); }
    const std::string& Text(Box box) const { return testing::Text(state, box); }

    // Two states only: a third is kept as cleared, as a registry keeps it.
    CheckMark Mark(List list, int index) const override {
        return IsChecked(list, index) ? CheckMark::Checked : CheckMark::Cleared;
    }
    void SetMark(List list, int index, CheckMark mark) override {
        Set(list, index, mark == CheckMark::Checked);
    }

    std::string BoxText(Box box) const override { return Text(box); }
    void SetBoxText(Box box, std::string_view text) override {
        Text(box) = std::string(text);
        if (box == Box::DriveLetters) ++driveLetterWrites;
    }

    std::vector<std::string> Programs() const override { return state.programs; }
    void ClearPrograms() override { state.programs.clear(); }
    void AppendProgram(std::string_view path) override {
        if (programCapacity && state.programs.size() >= *programCapacity) {
            throw EOutOfResources("Unable to insert a line");
        }
        state.programs.emplace_back(path);
    }

    void SetGroupCaption(std::string_view text) override { caption = std::string(text); }
};

}  // namespace testing
}  // namespace regtweak
