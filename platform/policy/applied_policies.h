#pragma once
// The Group Policy objects the client last applied, as it records them in the registry
// (HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Group Policy\State\<SID or Machine>\GPO-List\<n>):
// which of them are the domain's, and where each one's registry policy file is. Portable: the entries
// come in as read, and only what is decided from them is here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace regtweak {

// One entry of a GPO-List key, its values as recorded.
struct AppliedPolicyEntry {
    std::string displayName;               // DisplayName
    std::string gpoName;                   // GPOName: the object's GUID for a domain's, "Local Group Policy"
    std::string fileSysPath;               // FileSysPath
    std::optional<std::uint32_t> gpoLink;  // GPOLink, when recorded
};

// GPO_LINK's GPLinkMachine: the object is the computer's own (a local Group Policy).
inline constexpr std::uint32_t kLinkedToMachine = 1;

// Whether an entry is a domain's object rather than one of the local policies, which the client lists
// among the applied ones too (their FileSysPath below System32\GroupPolicy). Both signs must say domain:
// GPOLink is not the computer's own link (GPLinkMachine, a local policy's), and the folder is a UNC
// path, as a domain's folder on SYSVOL always is.
bool IsDomainPolicy(const AppliedPolicyEntry& entry);

// The object's folder, the one its User and Machine folders are in: FileSysPath as recorded, with the
// half it was recorded for taken off when it ends in one ("...\{GUID}\User" or "...\{GUID}\Machine").
std::string PolicyFolderOfEntry(std::string_view fileSysPath);

// The name the window gives the object: its display name, or its GPOName when it has none.
std::string NameOfEntry(const AppliedPolicyEntry& entry);

}  // namespace regtweak
