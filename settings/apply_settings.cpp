#include "settings/apply_settings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "settings/catalogue.h"
#include "settings/chosen_setting.h"
#include "settings/key_openings.h"

namespace regtweak {
namespace {

[[noreturn]] void FailedToSet(std::string_view name) {
    throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}

// The switch goes into the current key, ExplorerPolicyKey; afterwards RestrictRunKey holds exactly
// "1".."n", enumerated in that order. The registry keeps a value's place when it is overwritten, so the
// entries already there are kept only when they come as "1", "2", ... in that order (the usual case, the
// list as the last OK wrote it); otherwise an old "2" before an old "1" would load the list back in
// another order, and the key is emptied first. Values that are no entry of the list go in either case.
void StorePrograms(SettingsRegistry& registry, const ChosenSetting& chosen) {
    const std::string_view switchName = chosen.setting->value;
    registry.WriteDword(switchName, chosen.dword);
    if (!registry.OpenPath(KeyPathOf(kProgramListKey).path, true)) {
        // The switch's key is still current: no entry may land there.
        registry.CloseCurrent();
        FailedToSet(switchName);
    }
    const std::size_t count = chosen.programs.size();
    auto entryNumber = [count](const std::string& name) -> std::size_t {
        if (name.empty() || name.size() > 10 || name[0] == '0') return 0;
        std::size_t number = 0;
        for (const char c : name) {
            if (c < '0' || c > '9') return 0;
            number = number * 10 + static_cast<std::size_t>(c - '0');
        }
        return number <= count ? number : 0;
    };
    std::vector<std::string> names;
    registry.ListValueNames(names);
    std::size_t expected = 1;
    bool inOrder = true;
    for (const std::string& name : names) {
        if (const std::size_t number = entryNumber(name)) inOrder = inOrder && number == expected++;
    }
    // From the last to the first: a registry that keeps a key's values in one sorted array (Wine's does)
    // moves everything after a deleted value, so emptying a long list from its front costs the square of
    // its length.
    // NOLINTNEXTLINE(modernize-loop-convert): clang 14 cannot read libstdc++ 12's std::views::reverse
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!inOrder || entryNumber(*name) == 0) registry.RemoveValue(*name);
    }
    for (std::size_t i = 0; i < count; ++i) registry.WriteText(std::to_string(i + 1), chosen.programs[i]);
}

void Store(SettingsRegistry& registry, const ChosenSetting& chosen) {
    const Setting& s = *chosen.setting;
    switch (s.kind) {
        case Kind::Flag:
        case Kind::DriveMask:
            registry.WriteDword(s.value, chosen.dword);
            break;
        case Kind::TextValue:
        case Kind::TextFlag:
            registry.WriteText(s.value, chosen.text);
            break;
        case Kind::ProgramList:
            StorePrograms(registry, chosen);
            break;
    }
}

void Remove(SettingsRegistry& registry, const Setting& s) {
    registry.RemoveValue(s.value);
    if (s.kind == Kind::ProgramList) registry.RemoveKeyTree(KeyPathOf(kProgramListKey).path);
}

// Each stated setting is chosen as the walk reaches it, so a bad drive-letter box stops the write there.
// A run of settings none of which is stated creates no key: a write changes only what it was told to.
std::vector<ChosenSetting> ApplyEach(SettingsRegistry& registry, const StatedSettings& stated,
                                     const std::function<ChosenSetting(const Setting&)>& choose) {
    std::array<KeyOpening, kApplyOpenings.size()> openings = kApplyOpenings;
    std::size_t run = 0;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (i > 0 && kCatalogue[i].key != kCatalogue[i - 1].key) ++run;
        if (i == 0 || kCatalogue[i].key != kCatalogue[i - 1].key) openings[run].create = false;
        if (stated[i]) openings[run].create = kApplyOpenings[run].create;
    }
    std::vector<ChosenSetting> written;
    registry.SelectRoot(PredefinedRoot::CurrentUser);
    ForEachSettingInItsKey(registry, openings, [&](const Setting& s, bool keyOpen) {
        if (!stated[CatalogueIndexOf(s.list, s.index)]) return;
        ChosenSetting chosen = choose(s);
        if (!keyOpen) {
            // A set setting fails as its write would have; a cleared one has nothing to delete, and the
            // write goes on.
            if (chosen.On()) FailedToSet(s.value);
        } else if (chosen.On()) {
            Store(registry, chosen);
        } else {
            Remove(registry, s);
        }
        written.push_back(std::move(chosen));
    });
    return written;
}

}  // namespace

std::vector<ChosenSetting> ApplySettings(const FormPort& form, SettingsRegistry& registry,
                                         const StatedSettings& stated) {
    return ApplyEach(registry, stated, [&form](const Setting& s) { return ChooseSetting(form, s); });
}

void ApplyChosenSettings(std::span<const ChosenSetting> chosen, SettingsRegistry& registry) {
    ApplyEach(registry, AllSettings(), [chosen](const Setting& s) {
        const auto found = std::find_if(chosen.begin(), chosen.end(),
                                        [&s](const ChosenSetting& c) { return c.setting == &s; });
        if (found == chosen.end())
            throw std::invalid_argument("no chosen setting for " + std::string(s.value));
        return *found;
    });
}

}  // namespace regtweak
