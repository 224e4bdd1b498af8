#pragma once
// A Group Policy object's files, local or on SYSVOL, as OK reads and writes them: the Registry.pol files
// first, then the gpt.ini that makes the client take them; all of them or, as far as the files let it,
// none.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/policy/policy_file.h"

namespace regtweak {

// The policy file at path, an empty policy when there is none. Throws EUserTargetError naming the file
// when it cannot be read or is not a policy file.
PolicyFile ReadPolicyFileAt(const std::string& path);

// The file's bytes, or nothing when it is missing. Throws EUserTargetError naming the file.
std::optional<std::vector<std::uint8_t>> ReadFileOrRefuse(const std::string& path);

// What OK puts back when it cannot finish: the bytes a replaced file had, or nothing when it was new.
struct ReplacedFile {
    std::string path;
    std::optional<std::vector<std::uint8_t>> before;
};

using PolicyFileWrites = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// Writes each file in order, making the folders below the policy's root that are missing. On a failure
// puts back what it wrote and throws EUserTargetError naming the file; otherwise gives what it replaced,
// for a later step's failure to put back.
std::vector<ReplacedFile> WritePolicyFiles(const PolicyFileWrites& writes);

// Puts back, last first, every file replaced; answers what the message adds about them. A change half
// written would wait for the next raise of the version by anyone, and then take effect unasked.
std::string PutBack(const std::vector<ReplacedFile>& replaced);

}  // namespace regtweak
