#pragma once
// What an entry of a policy file tells the Group Policy client to do. Most entries set a value; value
// names starting with "**" are instructions ([MS-GPREG] 2.2.1; the "**soft." and unknown codes as the
// System Policy downloaders treated them), matched without regard to case.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/policy/policy_file.h"

namespace regtweak {

inline constexpr std::string_view kDeleteValuePrefix = "**del.";
inline constexpr std::string_view kDeleteAllValues = "**delvals.";

enum class PolicyAction {
    SetValue,         // value = data
    KeyOnly,          // no name, type or data: only the key is created
    DeleteValue,      // "**del.<name>"
    DeleteAllValues,  // "**delvals.": every value of the key, before the entries after it
    DeleteValues,     // "**DeleteValues": the values named in the data, separated by ";"
    DeleteKeys,       // "**DeleteKeys": the subkeys named in the data, with all below them
    SoftValue,        // "**soft.<name>": set only when the value is missing
    Ignored,          // "**SecureKey" (access, which a policy's view does not model) and unknown codes
};

struct PolicyInstruction {
    PolicyAction action = PolicyAction::SetValue;
    std::string_view name;  // the value the instruction is about (SetValue, DeleteValue, SoftValue)
};

// The instruction of an entry with this value name, type and data size; name points into value.
PolicyInstruction InstructionOf(std::string_view value, std::uint32_t type, std::size_t dataSize);
inline PolicyInstruction InstructionOf(const PolicyEntry& entry) {
    return InstructionOf(entry.value, entry.type, entry.data.size());
}

// The names a "**DeleteValues" or "**DeleteKeys" entry lists in its text data, blanks around each cut.
std::vector<std::string> ListedNames(std::span<const std::uint8_t> data);

// The keys below which the Group Policy client takes a policy's values away again when the policy no
// longer sets them: Software\Policies and Software\Microsoft\Windows\CurrentVersion\Policies, each
// with everything below it. key has no root and compares without regard to case.
bool IsUnderPolicyKeys(std::string_view key);

}  // namespace regtweak
