#pragma once
// What OK does to the registry, as edits grouped by key: the common ground of the .reg and the
// Registry.pol exports, which differ only in how they spell each edit.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"
#include "settings/chosen_setting.h"
#include "settings/form_port.h"
#include "settings/target.h"

namespace regtweak {

struct ValueEdit {
    enum class Action { SetDword, SetText, Delete };
    Action action = Action::Delete;
    std::string name;
    std::uint32_t dword = 0;
    std::string text;
};

struct KeyEdit {
    KeyId key = KeyId::ExplorerPolicyKey;
    // Everything the key held goes first: the program list must end up exactly the window's list.
    bool clearFirst = false;
    // The key goes for good; no values follow.
    bool remove = false;
    std::vector<ValueEdit> values;
};

// What OK would store for all thirty settings, in catalogue order. Throws ERangeError ("Range check
// error") for a non-letter in the drive-letter box while its mark is set, as OK does.
std::vector<ChosenSetting> ChooseAllSettings(const FormPort& form);

// The files a state is saved in: a .reg file, or the folder of a Group Policy object.
enum class SavedFileKind { Reg, PolicyFolder };

// What a saved file of that kind states of a target's form: all thirty settings chosen as OK would, in
// catalogue order, but what a policy says nothing of ("Не задано") is left out of a .reg file, and a
// registry's cleared settings get no entry in a policy folder (a policy made from one person's settings
// enforces what is on and leaves the rest to others). Throws as ChooseAllSettings.
std::vector<ChosenSetting> ChooseForFile(const FormPort& form, TargetKind target, SavedFileKind file);

// One edit per key, keys in the order OK first touches them, values in catalogue order. Throws
// std::invalid_argument for a ChosenSetting that names no setting.
std::vector<KeyEdit> PlanExport(std::span<const ChosenSetting> chosen);

}  // namespace regtweak
