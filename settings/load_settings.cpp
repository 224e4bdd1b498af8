#include "settings/load_settings.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "settings/catalogue.h"
#include "settings/drive_mask.h"
#include "settings/key_openings.h"

namespace regtweak {
namespace {

void ReadPrograms(FormPort& form, SettingsRegistry& registry) {
    if (!registry.OpenPath(KeyPathOf(kProgramListKey).path, false)) return;
    std::vector<std::string> names;
    registry.ListValueNames(names);
    for (const std::string& name : names) {
        std::string path;
        try {
            path = registry.ReadText(name);
        } catch (const ERegistryException&) {
            // Not text: skip it rather than lose the entries after it, which the next OK would delete.
            continue;
        }
        form.AppendProgram(path);
    }
}

void ReadSetting(FormPort& form, SettingsRegistry& registry, const Setting& s, std::string& driveLetters) {
    switch (s.kind) {
        // A missing or unreadable value leaves the mark as it was; most profiles lack most flags, so
        // these reads answer without an exception.
        case Kind::Flag:
            if (const auto value = registry.TryReadDword(s.value))
                form.SetChecked(s.list, s.index, *value == 1);
            break;
        case Kind::DriveMask:
            if (const auto mask = registry.TryReadDword(s.value)) {
                form.SetChecked(s.list, s.index, true);
                driveLetters.clear();
                DecodeDriveMask(*mask, driveLetters, form);
            }
            break;
        case Kind::ProgramList:
            if (const auto value = registry.TryReadDword(s.value)) {
                form.SetChecked(s.list, s.index, *value == 1);
                if (*value == 1) ReadPrograms(form, registry);
            }
            break;
        case Kind::TextValue:
            if (!registry.HasValue(s.value)) {
                form.SetChecked(s.list, s.index, false);
                break;
            }
            // The mark stays set even when the text below cannot be read.
            form.SetChecked(s.list, s.index, true);
            form.SetBoxText(s.box, registry.ReadText(s.value));
            break;
        case Kind::TextFlag:
            form.SetChecked(s.list, s.index, registry.ReadText(s.value) == kTextFlagOn);
            break;
    }
}

}  // namespace

std::string UserCaption(std::string_view userName) {
    return "Для пользователя \"" + std::string(userName) + "\"";
}

SettingsRegistry LoadSettings(FormPort& form, RegistryStore& store, std::string_view userName,
                              std::string& driveLetters) {
    form.ClearPrograms();
    form.SetGroupCaption(UserCaption(userName));
    SettingsRegistry registry(store);
    registry.SelectRoot(PredefinedRoot::CurrentUser);
    ForEachSettingInItsKey(registry, kLoadOpenings, [&](const Setting& s, bool /*keyOpen*/) {
        try {
            ReadSetting(form, registry, s, driveLetters);
        } catch (const std::exception&) {
            // A setting that cannot be read keeps what the window showed; loading goes on.
        }
    });
    return registry;
}

void LoadProgramList(FormPort& form, RegistryStore& store) {
    SettingsRegistry registry(store);
    registry.SelectRoot(KeyPathOf(kProgramListKey).root);
    ReadPrograms(form, registry);
}

}  // namespace regtweak
