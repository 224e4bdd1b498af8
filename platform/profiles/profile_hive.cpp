#include "platform/profiles/profile_hive.h"

#include "platform/text/ascii_text.h"

namespace regtweak {
namespace {

std::string InFolder(std::string_view folder, std::string_view file) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + std::string(file);
}

std::string_view WithoutTrailingSeparator(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    return path;
}

}  // namespace

std::string VersionedFolder(std::string_view centralProfile, std::string_view versionSuffix) {
    const std::string_view folder = WithoutTrailingSeparator(centralProfile);
    if (folder.size() >= versionSuffix.size() &&
        EqualAsciiNoCase(folder.substr(folder.size() - versionSuffix.size()), versionSuffix))
        return std::string(folder);
    return std::string(folder) + std::string(versionSuffix);
}

bool IsOnAServer(std::string_view path) {
    if (path.size() >= 8 && EqualAsciiNoCase(path.substr(0, 8), "\\\\?\\UNC\\")) return true;
    return path.size() >= 2 && path.substr(0, 2) == "\\\\" && !path.starts_with("\\\\?\\") &&
           !path.starts_with("\\\\.\\");
}

ProfileHive ChooseProfileHive(const ProfileListEntry& entry, std::string_view versionSuffix,
                              const std::function<FilePresence(const std::string& path)>& presence) {
    const bool central = !entry.centralProfile.empty();
    if (central && !IsOnAServer(entry.centralProfile)) {
        // Windows loads the profile from that folder at each logon: the copy in ProfileImagePath is only
        // what the last logon left.
        const std::string folder = VersionedFolder(entry.centralProfile, versionSuffix);
        const std::string mandatory = InFolder(folder, "NTUSER.MAN");
        const std::string ordinary = InFolder(folder, "NTUSER.DAT");
        if (presence(mandatory) != FilePresence::Present && presence(ordinary) == FilePresence::Present)
            return {ProfileKind::CentralFolder, ordinary};
        // Missing both, the mount names the file Microsoft's steps put there.
        return {ProfileKind::CentralFolder, mandatory};
    }
    const std::string mandatory = InFolder(entry.folder, "NTUSER.MAN");
    if (presence(mandatory) == FilePresence::Present)
        return {central ? ProfileKind::RoamingMandatory : ProfileKind::Mandatory, mandatory};
    return {central ? ProfileKind::Roaming : ProfileKind::Local, InFolder(entry.folder, "NTUSER.DAT")};
}

}  // namespace regtweak
