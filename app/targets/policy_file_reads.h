#pragma once
// A Group Policy object's files as a policy target loads them, local or on SYSVOL: whole, and refused with
// a message that names the file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/policy/policy_file.h"

namespace regtweak {

// The file's bytes, or nothing when it is missing. Throws EUserTargetError naming the file.
std::optional<std::vector<std::uint8_t>> ReadPolicyBytes(const std::string& path);

// The policy file read from those bytes (nothing: an empty policy). Throws EUserTargetError naming the
// file when it is not a policy file.
PolicyFile PolicyFileOf(const std::string& path, std::optional<std::vector<std::uint8_t>> bytes);

}  // namespace regtweak
