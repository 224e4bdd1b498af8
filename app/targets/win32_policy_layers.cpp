#include "app/targets/win32_policy_layers.h"

#include <windows.h>

#include <lm.h>

#include <stdexcept>

#include "app/win32/system_library.h"
#include "platform/files/file_contents.h"
#include "platform/policy/group_policy_editions.h"
#include "platform/profiles/system_account_lookup.h"
#include "platform/profiles/user_profiles.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

constexpr char kAdministratorsSid[] = "S-1-5-32-544";
constexpr char kUsersSid[] = "S-1-5-32-545";

SystemLibrary& NetworkLibrary() {
    static SystemLibrary library(L"netapi32.dll");
    return library;
}

// What netapi32 allocated for an answer, given back to it.
class NetBuffer {
public:
    NetBuffer() = default;
    NetBuffer(const NetBuffer&) = delete;
    NetBuffer& operator=(const NetBuffer&) = delete;
    ~NetBuffer() {
        if (buffer_ != nullptr) NetworkLibrary().Get<decltype(NetApiBufferFree)>("NetApiBufferFree")(buffer_);
    }
    LPBYTE* put() { return &buffer_; }
    LPBYTE get() const { return buffer_; }

private:
    LPBYTE buffer_ = nullptr;
};

// A FindFirstFileW search, closed with FindClose; INVALID_HANDLE_VALUE is no search.
class FolderSearch {
public:
    explicit FolderSearch(HANDLE search) noexcept : search_(search) {}
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    ~FolderSearch() {
        if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
    }
    HANDLE get() const noexcept { return search_; }
    explicit operator bool() const noexcept { return search_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE search_;
};

}  // namespace

bool Win32LayerMachine::AppliesLocalPolicies() {
    return EditionAppliesLocalPolicies(machine_.ProductType());
}

std::vector<std::string> Win32LayerMachine::LocalGroupsOf(const std::string& sid, const std::string& name) {
    const std::string account = name.empty() ? AccountNameOf(sid, true) : name;
    if (account.empty()) throw std::runtime_error("учётная запись " + sid + " не найдена");
    NetBuffer groups;
    DWORD read = 0;
    DWORD total = 0;
    // LG_INCLUDE_INDIRECT: an account that is an administrator through a group nested in the
    // Administrators group is one for the Group Policy client too.
    const NET_API_STATUS status = NetworkLibrary().Get<decltype(NetUserGetLocalGroups)>(
        "NetUserGetLocalGroups")(nullptr, Widen(account).c_str(), 0, LG_INCLUDE_INDIRECT, groups.put(),
                                 MAX_PREFERRED_LENGTH, &read, &total);
    if (status != NERR_Success) throw std::runtime_error(SystemMessage(status));
    // The groups come by name, in the system's language ("Администраторы" on a Russian Windows): their
    // SIDs are what says which is which.
    const std::shared_ptr<const AccountLookup> lookup = SystemAccountLookup();
    const auto* entries = reinterpret_cast<const LOCALGROUP_USERS_INFO_0*>(groups.get());
    std::vector<std::string> sids;
    for (DWORD i = 0; i < read; ++i) {
        if (entries[i].lgrui0_name == nullptr) continue;
        const AccountAnswer group = lookup->ByName(Narrow(entries[i].lgrui0_name));
        if (group.Resolved()) sids.push_back(group.sid);
    }
    return sids;
}

std::vector<LayerMachine::AccountPolicy> Win32LayerMachine::AccountPolicies() {
    const std::wstring pattern = Widen(machine_.SystemFolder() + "\\GroupPolicyUsers\\*");
    WIN32_FIND_DATAW found{};
    FolderSearch search(FindFirstFileW(pattern.c_str(), &found));
    std::vector<AccountPolicy> accounts;
    if (!search) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return accounts;
        throw std::runtime_error(SystemMessage(error));
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
        const std::string sid = Narrow(found.cFileName);
        if (sid.rfind("S-1-", 0) != 0 || sid == kAdministratorsSid || sid == kUsersSid) continue;
        std::string name = AccountNameOf(sid, false);
        if (name.empty()) name = sid;
        accounts.push_back({sid, std::move(name)});
    } while (FindNextFileW(search.get(), &found));
    return accounts;
}

std::optional<std::vector<std::uint8_t>> Win32LayerMachine::ReadFile(const std::string& path) {
    return ReadFileIfPresent(path);
}

}  // namespace regtweak
