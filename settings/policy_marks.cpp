#include "settings/policy_marks.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "settings/catalogue.h"
#include "settings/check_mark.h"
#include "settings/chosen_setting.h"

namespace regtweak {
namespace {

std::string_view KeyBelowRoot(KeyId key) {
    return KeyPathOf(key).path.substr(1);
}

}  // namespace

void MarkUnstatedSettings(FormPort& form, const PolicyStore& store) {
    for (const Setting& s : kCatalogue) {
        if (form.Mark(s.list, s.index) == CheckMark::Checked) continue;
        const bool stated = store.StatedInFile(KeyPathOf(s.key).root, KeyBelowRoot(s.key), s.value);
        if (!stated || !CanBeDisabled(s)) form.SetMark(s.list, s.index, CheckMark::Mixed);
    }
}

void StatePolicySettings(PolicyStore& store, std::span<const CheckMark> marks,
                         std::span<const bool> rewrite) {
    if (marks.size() != kCatalogue.size() || rewrite.size() != kCatalogue.size())
        throw std::invalid_argument("one mark and one rewrite entry per setting");
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        OwnedWrite how = OwnedWrite::AsRead;
        if (rewrite[i]) {
            const CheckMark mark = marks[i];
            how = mark == CheckMark::Checked || (mark == CheckMark::Cleared && CanBeDisabled(s))
                      ? OwnedWrite::Stated
                      : OwnedWrite::Unstated;
        }
        store.SetOwnedWrite(KeyPathOf(s.key).root, KeyBelowRoot(s.key), s.value, how);
        // The list goes with its switch: written anew, emptied with it, or left as it was.
        if (s.kind == Kind::ProgramList)
            store.SetOwnedWrite(KeyPathOf(kProgramListKey).root, KeyBelowRoot(kProgramListKey), {}, how);
    }
}

std::array<CheckMark, kCatalogue.size()> MarksOf(const FormPort& form) {
    std::array<CheckMark, kCatalogue.size()> marks{};
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        marks[i] = form.Mark(kCatalogue[i].list, kCatalogue[i].index);
    return marks;
}

std::array<bool, kCatalogue.size()> ChangedSettings(const FormPort& before, const FormPort& now) {
    std::array<bool, kCatalogue.size()> changed{};
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        try {
            const ChosenSetting was = ChooseSetting(before, s);
            const ChosenSetting is = ChooseSetting(now, s);
            changed[i] = was.mark != is.mark || was.dword != is.dword || was.text != is.text ||
                         was.programs != is.programs;
        } catch (const std::exception&) {
            changed[i] = true;
        }
    }
    return changed;
}

}  // namespace regtweak
