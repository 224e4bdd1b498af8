#pragma once
// Which running copy of the program works on a profile. Each copy that works on another user's profile
// (or the default profile) holds a name for it in the program's namespace (owned_name.h) for as long as
// its window does, and mounts that profile's hive only under the mount name that goes with it. So two
// copies never share a mount, and a mount whose name nobody holds was left by a copy that was killed or
// ended with the session, and is unloaded.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profiles/hive_calls.h"
#include "platform/profiles/owned_name.h"

namespace regtweak {

// The program's own names under HKEY_USERS begin with this: a name of its own can never be taken for a
// user who is logged on.
inline constexpr std::wstring_view kMountPrefix = L"RegTweak_";

// "RegTweak_<SID>", or "RegTweak_Default" for the default profile.
std::wstring MountNameOf(std::wstring_view profile);

class ProfileOwnership {
public:
    // Takes the profile for this copy; nothing when another running copy has it. Throws
    // EUserTargetError when something that is not a copy holds its name, or the name cannot be made.
    static std::optional<ProfileOwnership> Take(const std::wstring& mountName);

    const std::wstring& MountName() const { return mountName_; }

private:
    ProfileOwnership(std::wstring mountName, OwnedName name)
        : mountName_(std::move(mountName)), name_(std::move(name)) {}

    std::wstring mountName_;
    OwnedName name_;
};

// Unloads every HKEY_USERS\RegTweak_* mount that no running copy owns, each tried again for a while
// (UnloadHive). Returns a message for each one that stays mounted; never throws.
std::vector<std::string> UnloadAbandonedMounts(const HiveCalls& calls = SystemHiveCalls()) noexcept;

}  // namespace regtweak
