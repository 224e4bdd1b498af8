#pragma once
// Which hive file of a profile Windows loads at that user's logon, and so which one the program edits,
// from the profile's entry in ProfileList and the files that are there. Portable: the files are looked at
// through the caller, and the version suffix comes from the running system (profile_version.h).
//
// Microsoft, "Create mandatory user profiles": a mandatory profile is a profile folder whose hive is
// named NTUSER.MAN; the accounts are pointed at the folder (CentralProfile), and Windows appends the
// profile version to its name (".V6" on Windows 10 1607 and later). A folder holding NTUSER.MAN is
// mandatory whatever else it holds: Windows loads NTUSER.MAN, not NTUSER.DAT, from it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/profiles/profile_list.h"

namespace regtweak {

enum class FilePresence { Present, Missing, Unknown };

enum class ProfileKind {
    Local,             // the folder's NTUSER.DAT
    Mandatory,         // the folder's NTUSER.MAN
    CentralFolder,     // CentralProfile is a folder on this computer: its NTUSER.MAN (or NTUSER.DAT)
    Roaming,           // CentralProfile on a server; the copy here, NTUSER.DAT
    RoamingMandatory,  // CentralProfile on a server and NTUSER.MAN: Windows takes the server's at each logon
};

struct ProfileHive {
    ProfileKind kind = ProfileKind::Local;
    std::string hiveFile;
    bool Mandatory() const {
        return kind == ProfileKind::Mandatory || kind == ProfileKind::RoamingMandatory ||
               (kind == ProfileKind::CentralFolder && hiveFile.ends_with("NTUSER.MAN"));
    }
};

// The folder Windows reads a CentralProfile from: the path with the version suffix appended (".V6"),
// unless it ends with that suffix already.
std::string VersionedFolder(std::string_view centralProfile, std::string_view versionSuffix);

// Whether a path is on another computer: \\server\share\... (or \\?\UNC\...).
bool IsOnAServer(std::string_view path);

ProfileHive ChooseProfileHive(const ProfileListEntry& entry, std::string_view versionSuffix,
                              const std::function<FilePresence(const std::string& path)>& presence);

}  // namespace regtweak
