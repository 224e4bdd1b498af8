#pragma once
// Profiles planted for a test where the program reads them: entries in the system's own ProfileList
// (Wine's, in the build tree's prefix) and their folders in a scratch folder, all put back as they were.
// Only keys that were not there are planted, and only those are deleted; the whole list is compared with
// a copy taken first, so a test that leaves anything behind fails.

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace regtweak::test {

struct PlantedEntry {
    std::string key;     // a SID, or a SID with ".bak"
    std::string folder;  // below the scratch folder; ProfileImagePath is "%REGTWEAK_TEST_PROFILES%\<folder>"
    std::optional<std::uint32_t> state{};
    std::vector<std::string> files{};  // made empty in the folder: "NTUSER.DAT", "NTUSER.MAN"
    bool withPath = true;              // false: an entry without ProfileImagePath
    std::string centralProfile{};      // CentralProfile, REG_SZ, when not empty: a roaming profile
};

// Each key's values below ProfileList, by the key's path: type and bytes by value name.
using RegistrySnapshot = std::map<std::wstring, std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>>;

class PlantedProfiles {
public:
    // Throws std::runtime_error when the scratch folder cannot be made or a key is there already.
    explicit PlantedProfiles(const std::vector<PlantedEntry>& entries);
    ~PlantedProfiles();
    PlantedProfiles(const PlantedProfiles&) = delete;
    PlantedProfiles& operator=(const PlantedProfiles&) = delete;

    // The scratch folder, as the profiles' paths expand: "C:\...\regtweak-profiles-<pid>".
    const std::string& Folder() const { return folder_; }
    // Deletes what was planted; what the list still holds that it did not before, or lost, one line each.
    std::string Restore();

private:
    static RegistrySnapshot TakeSnapshot();
    void Plant(const PlantedEntry& entry);

    std::string folder_;
    RegistrySnapshot before_;
    std::vector<std::wstring> planted_;
    bool restored_ = false;
};

}  // namespace regtweak::test
