#include "settings/policy_marks.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "platform/errors.h"
#include "platform/policy/policy_forms.h"
#include "platform/text/ascii_text.h"
#include "platform/text/quoted.h"
#include "settings/catalogue.h"
#include "settings/check_mark.h"
#include "settings/chosen_setting.h"

namespace regtweak {
namespace {

std::string_view KeyBelowRoot(KeyId key) {
    return KeyPathOf(key).path.substr(1);
}

// The entries acting on a setting's values as read: its value, and the program list's whole key.
std::vector<PolicyEntry> StatementsOf(const PolicyStore& store, const Setting& s) {
    std::vector<PolicyEntry> statements;
    const auto add = [&](KeyId key, std::string_view value) {
        const PredefinedRoot root = KeyPathOf(key).root;
        for (const std::size_t entry : store.EntriesOn(root, KeyBelowRoot(key), value)) {
            statements.push_back(store.File(root).Entry(entry));
            statements.back().source.reset();
        }
    };
    add(s.key, s.value);
    if (s.kind == Kind::ProgramList) add(kProgramListKey, {});
    return statements;
}

ClientAction ActionOnSetting(const PolicyStore& store, const Setting& s) {
    return store.ActionOn(KeyPathOf(s.key).root, KeyBelowRoot(s.key), s.value);
}

}  // namespace

void MarkUnstatedSettings(FormPort& form, const PolicyStore& store) {
    for (const Setting& s : kCatalogue) {
        if (form.Mark(s.list, s.index) == CheckMark::Checked) continue;
        if (!store.StatedInFile(KeyPathOf(s.key).root, KeyBelowRoot(s.key), s.value))
            form.SetMark(s.list, s.index, CheckMark::Mixed);
    }
}

PolicySnapshot SnapshotOf(const PolicyStore& store, std::span<const CheckMark> marks) {
    if (marks.size() != kCatalogue.size()) throw std::invalid_argument("one mark per setting");
    PolicySnapshot snapshot;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        SettingInPolicy& said = snapshot[i];
        said.statements = StatementsOf(store, s);
        const ClientAction action = ActionOnSetting(store, s);
        if (action.kind == ClientAction::Kind::Untouched) continue;
        const PolicyFile& file = store.File(KeyPathOf(s.key).root);
        said.decidingEntry = EntryText(file, action.entry);
        const std::string name = file.Value(action.entry);
        switch (marks[i]) {
            case CheckMark::Checked:
                said.ownForm =
                    action.kind == ClientAction::Kind::Set && !action.soft && EqualAsciiNoCase(name, s.value);
                break;
            case CheckMark::Cleared:
                said.ownForm = action.kind == ClientAction::Kind::Deleted && CanBeDisabled(s) &&
                               EqualAsciiNoCase(name, std::string(kDeleteValuePrefix) + std::string(s.value));
                break;
            case CheckMark::Mixed:
                break;
        }
    }
    return snapshot;
}

void RefuseChangedOnBothSides(const PolicySnapshot& loaded, const PolicyStore& now,
                              std::span<const bool> stated) {
    if (stated.size() != kCatalogue.size()) throw std::invalid_argument("one entry per setting");
    std::vector<const Setting*> changed;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (stated[i] && StatementsOf(now, kCatalogue[i]) != loaded[i].statements)
            changed.push_back(&kCatalogue[i]);
    if (changed.empty()) return;
    std::string names;
    for (const Setting* s : changed) names += (names.empty() ? "" : ", ") + Quoted(s->caption);
    throw EUserTargetError(
        (changed.size() == 1 ? "Параметр " + names + " изменён" : "Параметры " + names + " изменены") +
        " в файле политики другой программой после загрузки. Ничего не записано. Загрузите "
        "политику заново (Выбрать пользователя...) и повторите изменение.");
}

std::vector<OverriddenSetting> OverriddenUnsetSettings(const PolicyStore& written,
                                                       std::span<const CheckMark> marks,
                                                       std::span<const bool> stated) {
    if (marks.size() != kCatalogue.size() || stated.size() != kCatalogue.size())
        throw std::invalid_argument("one mark and one stated entry per setting");
    std::vector<OverriddenSetting> overridden;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (!stated[i] || marks[i] != CheckMark::Mixed) continue;
        const Setting& s = kCatalogue[i];
        const ClientAction action = ActionOnSetting(written, s);
        if (action.kind == ClientAction::Kind::Untouched) continue;
        overridden.push_back({&s, EntryText(written.File(KeyPathOf(s.key).root), action.entry)});
    }
    return overridden;
}

std::string OverriddenMessage(std::span<const OverriddenSetting> overridden) {
    std::string message;
    for (const OverriddenSetting& item : overridden) {
        if (!message.empty()) message += "\n\n";
        message += "Параметр " + Quoted(item.setting->caption) +
                   " в этой политике не задан, но клиент групповой политики по-прежнему выполнит для него "
                   "запись другой программы в файле политики: " +
                   item.entry + ".";
    }
    return message;
}

void StatePolicySettings(PolicyStore& store, std::span<const CheckMark> marks, std::span<const bool> rewrite,
                         ClearedOutsidePolicyKeys cleared) {
    if (marks.size() != kCatalogue.size() || rewrite.size() != kCatalogue.size())
        throw std::invalid_argument("one mark and one rewrite entry per setting");
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        OwnedWrite how = OwnedWrite::AsRead;
        if (rewrite[i]) {
            const CheckMark mark = marks[i];
            if (mark == CheckMark::Checked || (mark == CheckMark::Cleared && CanBeDisabled(s))) {
                how = OwnedWrite::Stated;
            } else if (mark == CheckMark::Cleared && cleared == ClearedOutsidePolicyKeys::Deleted) {
                how = OwnedWrite::StatedWithDeletion;
            } else {
                how = OwnedWrite::Unstated;
            }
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
