#pragma once
// What a registry file says, statement by statement, whichever file it came from: a .reg file as regedit
// writes it, or a Registry.pol of a Group Policy object. The program reads such a file to put it into the
// window or to apply it from the command line; it never replays the statements themselves.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/registry_store.h"

namespace regtweak {

// Where in its file a statement stands, for the message that refuses it.
struct FilePlace {
    enum class Unit { Line, ByteOffset };
    Unit unit = Unit::Line;
    std::size_t number = 0;  // a line counts from 1, a byte offset from 0

    bool operator==(const FilePlace&) const = default;
};

struct RegStatement {
    enum class Action {
        SetValue,         // name = type, data
        DeleteValue,      // name = -
        DeleteKey,        // [-key]: the key, its values and every key below it
        DeleteAllValues,  // the key's values, its subkeys kept ("**delvals." of a policy)
        // Any other instruction of a policy ("**soft.<name>", "**deletevalues", ...): name holds it whole.
        PolicyInstruction,
        // A value or a key deletion below HKEY_USERS, HKEY_CLASSES_ROOT or HKEY_CURRENT_CONFIG, where none
        // of the program's values live: root means nothing, key holds the whole path as the file spells it
        // ("HKEY_USERS\S-1-5-18\Software"), name the value's name (empty for a key).
        OtherRoot,
    };
    Action action = Action::SetValue;
    PredefinedRoot root = PredefinedRoot::CurrentUser;
    std::string key;   // below the root, no leading backslash; UTF-8
    std::string name;  // the value's name; empty for the default value ("@")
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // as the registry stores it: strings UTF-16LE with their terminator
    FilePlace place;

    bool operator==(const RegStatement&) const = default;
};

}  // namespace regtweak
