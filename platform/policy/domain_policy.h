#pragma once
// A domain's Group Policy object as its editor changes it, portable: the object's two halves each have a
// version, kept twice, in the directory object's versionNumber and in the GPT.INI of its folder on
// SYSVOL (the user half's count in the upper 16 bits, the computer half's in the lower 16: [MS-GPOL]
// 2.2.4, 3.3.4.5); the client applies a half only when its version differs from the one it applied last,
// and hands the Registry.pol of a half to the registry extension only when the directory lists that
// extension for the half in gPCUserExtensionNames or gPCMachineExtensionNames ([MS-GPOL] 1.8, 3.2.5.1.10;
// the GUIDs of [MS-GPREG] 1.9). Unlike a local policy's gpt.ini, a domain policy's GPT.INI holds the
// version alone: the lists live in the directory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/policy/gpt_ini.h"

namespace regtweak {

// The registry extension's tools for a domain policy's halves, as the domain's editor lists them
// ([MS-GPREG] 1.9 gives these and the local policies' D02B1F7x pair; the editor of a domain object
// writes these).
inline constexpr std::string_view kDomainUserToolGuid = "{0F6B957E-509E-11D1-A7CC-0000F87571E3}";
inline constexpr std::string_view kDomainMachineToolGuid = "{0F6B957D-509E-11D1-A7CC-0000F87571E3}";

// What the directory object holds of the policy ("" for an extension list it does not have).
struct DirectoryPolicy {
    std::uint32_t versionNumber = 0;
    std::string userExtensions;     // gPCUserExtensionNames
    std::string machineExtensions;  // gPCMachineExtensionNames

    bool operator==(const DirectoryPolicy&) const = default;
};

// The version both places get when the given halves change: each half from the larger of its two counts
// (another editor's change that reached only one place is never counted back), raised by one when it
// changed. A half at 65535 wraps to 1, never 0: [MS-GPOL] 3.3.4.5 says so, and 0 means "no settings" to
// the client. A half that did not change keeps the larger count, so the two places agree afterwards.
std::uint32_t RaisedDomainVersion(std::uint32_t directory, std::uint32_t file, PolicyHalves changed);

// What OK writes besides the Registry.pol files: the GPT.INI's new bytes and the directory object's new
// values. A half that changed and holds a setting gets the registry extension's pair in its list; a list
// is otherwise left as it was (a half emptied by OK keeps its pair: the extension then finds an empty
// file and removes what the half set, as the client does for any half it processes).
struct DomainPolicyUpdate {
    std::vector<std::uint8_t> gptIni;
    DirectoryPolicy directory;
};

// loaded: the directory object as read when the window loaded the policy; gptIni: the GPT.INI's bytes
// then (nothing: the file was missing, and it is made as "[General]\r\nVersion=N\r\n"). holds: which
// halves hold any setting after OK. Throws GptIniError for a GPT.INI the update cannot read, and
// DirectoryPolicyError for an extension list that is not a run of "[{GUID}{GUID}...]".
DomainPolicyUpdate PlanDomainPolicyUpdate(const DirectoryPolicy& loaded,
                                          const std::optional<std::vector<std::uint8_t>>& gptIni,
                                          PolicyHalves changed, PolicyHalves holds);

// An attribute of the directory object the program cannot change safely.
class DirectoryPolicyError : public std::runtime_error {
public:
    DirectoryPolicyError(std::string attribute, std::string reason);
    std::string attribute;  // gPCUserExtensionNames, gPCMachineExtensionNames
    std::string reason;     // Russian
};

// The refusal of an OK when another editor changed the object since the window loaded it: the message
// names the object and what changed; nothing when neither the directory's values nor the GPT.INI's bytes
// changed. Another editor raises the version in both places, so either one is enough to tell.
std::optional<std::string> ChangedByAnotherEditor(
    std::string_view policyName, const DirectoryPolicy& loaded, const DirectoryPolicy& now,
    const std::optional<std::vector<std::uint8_t>>& loadedGptIni,
    const std::optional<std::vector<std::uint8_t>>& nowGptIni);

}  // namespace regtweak
