#pragma once
// The system's list of the profiles on this computer, as it stands under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList: one subkey an account
// that has logged on here, named by its SID. Read here and only here; what is a person's usable
// profile is decided by user_profiles.h.

#include <cstdint>
#include <string>
#include <vector>

namespace regtweak {

struct ProfileListEntry {
    // The subkey's name: a SID, or a SID with ".bak" after it. Windows renames an entry so when it could
    // not load that profile at logon: the account then gets a new, temporary entry under its plain SID,
    // and the real profile is only reachable through the ".bak" one.
    std::string key;
    std::string folder;       // ProfileImagePath, environment variables expanded; empty when it has none
    std::uint32_t state = 0;  // State, 0 when it has none
    // CentralProfile: where a roaming profile's copy on a server is; empty for a profile kept only here.
    std::string centralProfile;
};

// State's bit for a temporary profile, which Windows deletes at logoff. State is a bit mask Microsoft
// has described but not documented on its own site; the bits as Windows IT Pro listed them ("What is
// the meaning of the State value name in a user's registry profile?", 2006): 0x0001 mandatory, 0x0002
// update the local cache, 0x0004 new local, 0x0008 new central, 0x0010 update central, 0x0020 delete
// the cache, 0x0040 upgrade, 0x0080 guest, 0x0100 administrator, 0x0200 default net profile ready,
// 0x0400 slow link, 0x0800 temporary profile loaded.
inline constexpr std::uint32_t kProfileStateTemporary = 0x0800;

// Every subkey of ProfileList, in the registry's order, each read once. An entry whose values cannot be
// read comes with an empty folder. Throws ESystemError when the list cannot be opened or walked.
std::vector<ProfileListEntry> ReadProfileList();

// The folder of the default profile new accounts are made from (ProfileList's "Default"), expanded.
// Throws ESystemError.
std::string DefaultProfileFolder();

}  // namespace regtweak
