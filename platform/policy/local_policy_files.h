#pragma once
// Where each of the machine's local Group Policies keeps its files, below the real System32 folder.
// The local computer policy (GroupPolicy) applies to every user; since Windows Vista the multiple local
// policies (GroupPolicyUsers\<SID>) apply to the Administrators, to everyone else or to one local
// account (local_policies.h). Each folder has its own gpt.ini. The multiple local policies
// have no computer half: the machine-wide setting always lives in the local computer policy's
// Machine\Registry.pol.

#include <string>
#include <string_view>

#include "platform/policy/local_policies.h"
#include "platform/policy/policy_folder.h"

namespace regtweak {

struct LocalPolicyFiles {
    std::string userFolder;     // the policy's folder: its gpt.ini and User\Registry.pol
    std::string machineFolder;  // the local computer policy's folder: its gpt.ini and Machine\Registry.pol

    std::string UserPol() const { return UserRegistryPol(userFolder); }
    std::string MachinePol() const { return MachineRegistryPol(machineFolder); }
    std::string UserGptIni() const { return GptIniOf(userFolder); }
    std::string MachineGptIni() const { return GptIniOf(machineFolder); }
    bool SameFolder() const { return userFolder == machineFolder; }
};

// system32 without a trailing backslash; accountSid only for LocalPolicyKind::Account.
inline LocalPolicyFiles LocalPolicyFilesOf(std::string_view system32, LocalPolicyKind kind,
                                           std::string_view accountSid = {}) {
    const std::string computer = std::string(system32) + "\\GroupPolicy";
    const std::string users = std::string(system32) + "\\GroupPolicyUsers\\";
    const LocalPolicy* policy = LocalPolicyOf(kind);
    if (policy == nullptr) return {users + std::string(accountSid), computer};
    if (policy->folderSid.empty()) return {computer, computer};
    return {users + std::string(policy->folderSid), computer};
}

}  // namespace regtweak
