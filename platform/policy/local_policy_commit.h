#pragma once
// OK on one of the machine's local policies as a commit request (policy_commit.h): its User\Registry.pol,
// the local computer policy's Machine\Registry.pol, and the gpt.ini of each folder written, with the
// folders the Group Policy editor makes for them.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/policy/local_policy_files.h"
#include "platform/policy/policy_commit.h"

namespace regtweak {

// A local policy's files as the store was loaded from them; nothing for a file that was not there.
struct LoadedLocalPolicy {
    std::optional<std::vector<std::uint8_t>> userPol, machinePol;
    std::optional<std::vector<std::uint8_t>> userGptIni;  // in the policy's own folder
    std::optional<std::vector<std::uint8_t>>
        machineGptIni;  // the local computer policy's; unread when the same
};

// userPol and machinePol: the files' new bytes, or nothing where the store leaves a file as it was read.
// The policy's own gpt.ini announces the user half; the local computer policy's the computer half (one
// file for both when the policy is the local computer policy). GroupPolicy and GroupPolicyUsers are made
// hidden, as the Group Policy editor makes them.
PolicyCommitRequest LocalPolicyCommit(const LocalPolicyFiles& files, const LoadedLocalPolicy& loaded,
                                      std::optional<std::vector<std::uint8_t>> userPol,
                                      std::optional<std::vector<std::uint8_t>> machinePol);

}  // namespace regtweak
