#include "platform/security/file_trust.h"

#include <algorithm>
#include <map>

#include "platform/policy/local_policies.h"
#include "platform/text/ascii_text.h"

namespace regtweak {
namespace {

using namespace file_rights;

constexpr char kEveryone[] = "S-1-1-0";
// CREATOR OWNER and OWNER RIGHTS stand for the owner, who is judged as the owner.
constexpr char kCreatorOwner[] = "S-1-3-0";
constexpr char kOwnerRights[] = "S-1-3-4";

struct Right {
    std::uint32_t bits;
    const char* how;
};

// What lets somebody change a file itself, or its security, or take it away.
constexpr Right kFileRights[] = {{kWriteData | kAppendData, "запись в файл"},
                                 {kDelete, "удаление файла"},
                                 {kWriteDac, "изменение прав на файл"},
                                 {kWriteOwner, "смена владельца файла"}};
// What lets somebody put another file in its place, or make it first.
constexpr Right kFolderRights[] = {{kWriteData, "создание файлов в папке"},
                                   {kDeleteChild, "удаление файлов из папки"},
                                   {kWriteDac, "изменение прав на папку"},
                                   {kWriteOwner, "смена владельца папки"}};

std::uint32_t Mapped(std::uint32_t mask) {
    // The generic rights as the file system maps them (FILE_GENERIC_WRITE, FILE_ALL_ACCESS).
    if (mask & kGenericAll)
        mask |= kWriteData | kAppendData | kDelete | kDeleteChild | kWriteDac | kWriteOwner;
    if (mask & kGenericWrite) mask |= kWriteData | kAppendData;
    return mask;
}

// What each account other than the trusted ones is granted, in the order Windows reads the entries: a
// right denied to the account or to Everyone before it is allowed is not granted.
std::map<std::string, std::uint32_t> Granted(const ObjectSecurity& security) {
    std::map<std::string, std::uint32_t> granted;
    if (!security.dacl) {
        granted[kEveryone] = ~0u;
    } else {
        std::map<std::string, std::uint32_t> denied;
        for (const AccessEntry& entry : *security.dacl) {
            if (entry.inheritOnly) continue;
            const std::string sid =
                entry.sid == kCreatorOwner || entry.sid == kOwnerRights ? security.owner : entry.sid;
            const std::uint32_t mask = Mapped(entry.mask);
            if (entry.kind == AccessEntry::Kind::Deny) {
                denied[sid] |= mask;
                continue;
            }
            granted[sid] |= mask & ~denied[sid] & ~denied[kEveryone];
        }
    }
    // The owner may always change the security, and with it everything else.
    granted[security.owner] |= kWriteDac;
    std::erase_if(granted,
                  [](const auto& entry) { return IsTrustedWriter(entry.first) || entry.second == 0; });
    return granted;
}

template <std::size_t N>
void Add(const ObjectSecurity& security, const Right (&rights)[N], std::vector<FileChanger>& changers) {
    for (const auto& [account, mask] : Granted(security)) {
        // A lambda cannot capture a structured binding in C++20.
        const std::string& sid = account;
        std::string how;
        for (const Right& right : rights) {
            if (mask & right.bits) how += (how.empty() ? "" : ", ") + std::string(right.how);
        }
        if (how.empty()) continue;
        const auto known = std::find_if(changers.begin(), changers.end(),
                                        [&sid](const FileChanger& c) { return c.sid == sid; });
        if (known == changers.end()) {
            changers.push_back({sid, how});
        } else {
            known->how += ", " + how;
        }
    }
}

}  // namespace

bool IsTrustedWriter(const std::string& sid) {
    return EqualAsciiNoCase(sid, "S-1-5-18") || EqualAsciiNoCase(sid, kAdministratorsSid) ||
           EqualAsciiNoCase(sid, "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464");
}

std::vector<FileChanger> WhoElseCanChange(const std::optional<ObjectSecurity>& file,
                                          const ObjectSecurity& folder) {
    std::vector<FileChanger> changers;
    if (file) Add(*file, kFileRights, changers);
    Add(folder, kFolderRights, changers);
    return changers;
}

}  // namespace regtweak
