#pragma once
// The layout of a Group Policy object's folder, local or on a domain's SYSVOL: its gpt.ini, and the
// registry settings of each half in User\Registry.pol and Machine\Registry.pol.

#include <string>
#include <string_view>

#include "platform/files/paths.h"

namespace regtweak {

inline std::string UserPolicyFolder(std::string_view folder) {
    return JoinedPath(folder, "User");
}
inline std::string MachinePolicyFolder(std::string_view folder) {
    return JoinedPath(folder, "Machine");
}
inline std::string UserRegistryPol(std::string_view folder) {
    return JoinedPath(UserPolicyFolder(folder), "Registry.pol");
}
inline std::string MachineRegistryPol(std::string_view folder) {
    return JoinedPath(MachinePolicyFolder(folder), "Registry.pol");
}
inline std::string GptIniOf(std::string_view folder) {
    return JoinedPath(folder, "gpt.ini");
}

}  // namespace regtweak
