#pragma once
// Whether a file the program runs on as SYSTEM could have been written by somebody who is not an
// administrator: through the file's own security, or through its folder's (a file can be replaced, or
// made before the program makes it, by whoever may add files to the folder or delete them from it).
// Decided over a plain model of the two security descriptors, so every kind of descriptor can be tried
// without a file system that keeps them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace regtweak {

struct AccessEntry {
    enum class Kind { Allow, Deny };
    Kind kind = Kind::Allow;
    std::string sid;  // "S-1-5-32-545"
    std::uint32_t mask = 0;
    bool inheritOnly = false;  // only for what is made inside: it says nothing of the object itself
};

struct ObjectSecurity {
    std::string owner;
    // Nothing: a null DACL, which lets everybody do everything.
    std::optional<std::vector<AccessEntry>> dacl;
};

// The access rights the decision reads, as winnt.h numbers them.
namespace file_rights {
inline constexpr std::uint32_t kWriteData = 0x0002;   // FILE_WRITE_DATA, FILE_ADD_FILE on a folder
inline constexpr std::uint32_t kAppendData = 0x0004;  // FILE_APPEND_DATA
inline constexpr std::uint32_t kDeleteChild = 0x0040;
inline constexpr std::uint32_t kDelete = 0x00010000;
inline constexpr std::uint32_t kWriteDac = 0x00040000;
inline constexpr std::uint32_t kWriteOwner = 0x00080000;
inline constexpr std::uint32_t kGenericAll = 0x10000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
}  // namespace file_rights

// One account or group, other than the administrators, SYSTEM and TrustedInstaller, that can change the
// file, and how, in Russian: "изменение файла", "замена файла в папке", ...
struct FileChanger {
    std::string sid;
    std::string how;

    bool operator==(const FileChanger&) const = default;
};

// file: nothing when the file does not exist yet (a log about to be made). Empty when only the
// administrators, SYSTEM and TrustedInstaller can change it.
std::vector<FileChanger> WhoElseCanChange(const std::optional<ObjectSecurity>& file,
                                          const ObjectSecurity& folder);

// Whether the account is one SYSTEM may trust with its files: SYSTEM, the Administrators group or
// TrustedInstaller.
bool IsTrustedWriter(const std::string& sid);

}  // namespace regtweak
