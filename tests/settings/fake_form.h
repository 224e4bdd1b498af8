#pragma once
// The window as loading and applying see it, over plain members a test sets and inspects directly.

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "settings/catalogue.h"
#include "settings/form_port.h"

namespace regtweak::testing {

// Everything the window shows; copyable, so two loads can be compared.
struct FormState {
    std::array<bool, kUserSettingCount> user{};
    std::array<bool, kUsersSettingCount> users{};
    std::string driveLetters;    // Edit1
    std::string serviceTimeout;  // Edit2
    std::string menuDelay;       // Edit3
    std::vector<std::string> programs;
    std::string caption;

    bool operator==(const FormState&) const = default;
};

void PrintTo(const FormState& s, std::ostream* os);

class FakeForm final : public FormPort, public FormState {
private:
    // Defined first: their return types are deduced from the bodies.
    template <typename Self>
    static auto& MarkOf(Self& self, List list, int index) {
        const auto i = static_cast<std::size_t>(index);
        if (list == List::User && index >= 0 && i < self.user.size()) return self.user[i];
        if (list == List::Users && index >= 0 && i < self.users.size()) return self.users[i];
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }

    template <typename Self>
    static auto& TextOf(Self& self, Box box) {
        switch (box) {
            case Box::DriveLetters:
                return self.driveLetters;
            case Box::ServiceTimeout:
                return self.serviceTimeout;
            case Box::MenuDelay:
                return self.menuDelay;
            case Box::None:
            case Box::Programs:
                break;
        }
        throw std::logic_error("the box has no text");
    }

public:
    // When set, AppendProgram refuses entries beyond this many, as a full list box does.
    std::optional<std::size_t> programCapacity;
    // How often the drive-letter box's text was set: decoding must show its letters exactly once.
    int driveLetterWrites = 0;

    FormState State() const { return *this; }

    // The mark by its setting, beside the form port's by list and index.
    using FormPort::Mark;
    bool& Mark(const Setting& s) { return MarkOf(*this, s.list, s.index); }
    bool Mark(const Setting& s) const { return MarkOf(*this, s.list, s.index); }
    std::string& Text(Box box) { return TextOf(*this, box); }

    // Two states only: a third is kept as cleared, as a registry keeps it.
    CheckMark Mark(List list, int index) const override {
        return MarkOf(*this, list, index) ? CheckMark::Checked : CheckMark::Cleared;
    }
    void SetMark(List list, int index, CheckMark mark) override {
        MarkOf(*this, list, index) = mark == CheckMark::Checked;
    }

    std::string BoxText(Box box) const override { return TextOf(*this, box); }
    void SetBoxText(Box box, std::string_view text) override {
        TextOf(*this, box) = std::string(text);
        if (box == Box::DriveLetters) ++driveLetterWrites;
    }

    std::vector<std::string> Programs() const override { return programs; }
    void ClearPrograms() override { programs.clear(); }
    void AppendProgram(std::string_view path) override {
        if (programCapacity && programs.size() >= *programCapacity) {
            throw EOutOfResources("Unable to insert a line");
        }
        programs.emplace_back(path);
    }

    void SetGroupCaption(std::string_view text) override { caption = std::string(text); }
};

inline void PrintTo(const FormState& s, std::ostream* os) {
    *os << "{User ";
    for (bool m : s.user) *os << (m ? '1' : '0');
    *os << " Users " << (s.users[0] ? '1' : '0') << " Edit1 \"" << s.driveLetters << "\" Edit2 \""
        << s.serviceTimeout << "\" Edit3 \"" << s.menuDelay << "\" list [";
    for (const auto& p : s.programs) *os << '"' << p << "\" ";
    *os << "] caption \"" << s.caption << "\"}";
}

}  // namespace regtweak::testing
