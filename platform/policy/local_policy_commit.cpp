#include "platform/policy/local_policy_commit.h"

#include <utility>

namespace regtweak {
namespace {

std::string ParentOf(const std::string& folder) {
    return folder.substr(0, folder.find_last_of('\\'));
}

}  // namespace

PolicyCommitRequest LocalPolicyCommit(const LocalPolicyFiles& files, const LoadedLocalPolicy& loaded,
                                      std::optional<std::vector<std::uint8_t>> userPol,
                                      std::optional<std::vector<std::uint8_t>> machinePol) {
    const bool user = userPol.has_value();
    const bool machine = machinePol.has_value();
    PolicyCommitRequest request;
    request.policies = {{files.UserPol(), loaded.userPol, std::move(userPol)},
                        {files.MachinePol(), loaded.machinePol, std::move(machinePol)}};
    if (files.SameFolder()) {
        request.gptInis = {{files.UserGptIni(), loaded.userGptIni, {user, machine}}};
    } else {
        request.gptInis = {{files.UserGptIni(), loaded.userGptIni, {user, false}},
                           {files.MachineGptIni(), loaded.machineGptIni, {false, machine}}};
    }
    request.folders = {{files.machineFolder, true}, {files.machineFolder + "\\Machine", false}};
    if (!files.SameFolder()) {
        request.folders.push_back({ParentOf(files.userFolder), true});  // GroupPolicyUsers
        request.folders.push_back({files.userFolder, false});
    }
    request.folders.push_back({files.userFolder + "\\User", false});
    return request;
}

}  // namespace regtweak
