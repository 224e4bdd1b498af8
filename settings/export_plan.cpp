#include "settings/export_plan.h"

#include <algorithm>
#include <stdexcept>

#include "settings/pol_export.h"

namespace regtweak {
namespace {

KeyEdit& EditOf(std::vector<KeyEdit>& plan, KeyId key) {
    const auto found =
        std::find_if(plan.begin(), plan.end(), [key](const KeyEdit& e) { return e.key == key; });
    if (found != plan.end()) return *found;
    KeyEdit edit;
    edit.key = key;
    return plan.emplace_back(std::move(edit));
}

ValueEdit Deleted(std::string_view name) {
    ValueEdit v;
    v.action = ValueEdit::Action::Delete;
    v.name = name;
    return v;
}

ValueEdit Dword(std::string_view name, std::int32_t value) {
    ValueEdit v;
    v.action = ValueEdit::Action::SetDword;
    v.name = name;
    v.dword = static_cast<std::uint32_t>(value);
    return v;
}

ValueEdit Text(std::string name, std::string text) {
    ValueEdit v;
    v.action = ValueEdit::Action::SetText;
    v.name = std::move(name);
    v.text = std::move(text);
    return v;
}

// The list key is either replaced by exactly the window's entries or removed with all it holds, so a
// later setting never finds stale entries there.
void PlanProgramList(std::vector<KeyEdit>& plan, const ChosenSetting& c) {
    KeyEdit& list = EditOf(plan, kProgramListKey);
    list.clearFirst = true;
    list.remove = !c.On();
    list.values.clear();
    if (!c.On()) return;
    for (std::size_t i = 0; i < c.programs.size(); ++i)
        list.values.push_back(Text(std::to_string(i + 1), c.programs[i]));
}

}  // namespace

std::vector<ChosenSetting> ChooseAllSettings(const FormPort& form) {
    std::vector<ChosenSetting> chosen;
    chosen.reserve(kCatalogue.size());
    for (const Setting& s : kCatalogue) chosen.push_back(ChooseSetting(form, s));
    return chosen;
}

std::vector<ChosenSetting> ChooseForFile(const FormPort& form, TargetKind target, SavedFileKind file) {
    std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    if (target == TargetKind::Policy && file == SavedFileKind::Reg) {
        std::erase_if(chosen, [](const ChosenSetting& c) { return c.mark == CheckMark::Mixed; });
    } else if (target == TargetKind::Registry && file == SavedFileKind::PolicyFolder) {
        LeaveClearedUnstated(chosen);
    }
    return chosen;
}

std::vector<KeyEdit> PlanExport(std::span<const ChosenSetting> chosen) {
    std::vector<KeyEdit> plan;
    for (const ChosenSetting& c : chosen) {
        if (c.setting == nullptr) throw std::invalid_argument("a chosen setting without its setting");
        const Setting& s = *c.setting;
        KeyEdit& edit = EditOf(plan, s.key);
        if (!c.On()) {
            edit.values.push_back(Deleted(s.value));
        } else if (s.kind == Kind::TextValue || s.kind == Kind::TextFlag) {
            edit.values.push_back(Text(std::string(s.value), c.text));
        } else {
            edit.values.push_back(Dword(s.value, c.dword));
        }
        if (s.kind == Kind::ProgramList) PlanProgramList(plan, c);
    }
    return plan;
}

}  // namespace regtweak
