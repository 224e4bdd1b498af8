#include "platform/policy/win32/local_policy_machine.h"

#include <windows.h>
// After windows.h, which they need.
#include <ntsecapi.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/files/file_contents.h"
#include "platform/policy/local_policies.h"
#include "platform/profiles/user_profiles.h"
#include "platform/registry/win32_registry_text.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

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

// A workgroup computer's primary domain has no SID.
bool IsDomainMember() {
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    if (LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy) != 0) return false;
    const std::unique_ptr<void, decltype(&LsaClose)> closing(policy, &LsaClose);
    void* answer = nullptr;
    if (LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &answer) != 0) return false;
    const std::unique_ptr<void, decltype(&LsaFreeMemory)> freeing(answer, &LsaFreeMemory);
    return static_cast<const POLICY_PRIMARY_DOMAIN_INFO*>(answer)->Sid != nullptr;
}

constexpr wchar_t kGroupPolicyState[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Group Policy\\State\\";

std::string TextOf(HKEY key, const wchar_t* name) {
    std::wstring text;
    if (ReadExpandedText(key, name, text) != ERROR_SUCCESS) return {};
    return Narrow(text);
}

AppliedPolicyEntry ReadEntry(HKEY list, const std::wstring& number) {
    UniqueKey key;
    if (const LSTATUS status = RegOpenKeyExW(list, number.c_str(), 0, KEY_QUERY_VALUE, key.put()))
        ThrowSystemError(static_cast<DWORD>(status));
    AppliedPolicyEntry entry{TextOf(key.get(), L"DisplayName"), TextOf(key.get(), L"GPOName"),
                             TextOf(key.get(), L"FileSysPath"), std::nullopt};
    DWORD link = 0;
    DWORD size = sizeof link;
    if (RegGetValueW(key.get(), nullptr, L"GPOLink", RRF_RT_REG_DWORD, nullptr, &link, &size) ==
        ERROR_SUCCESS)
        entry.gpoLink = link;
    return entry;
}

class Win32PolicyMachine final : public LocalPolicyMachine {
public:
    std::uint32_t ProductType() override {
        DWORD type = 0;
        // The newest version this program knows: an older system maps it to its own types.
        if (!GetProductInfo(10, 0, 0, 0, &type)) return 0;
        return type;
    }
    bool IsDomainController() override {
        OSVERSIONINFOEXW wanted{};
        wanted.dwOSVersionInfoSize = sizeof wanted;
        wanted.wProductType = VER_NT_DOMAIN_CONTROLLER;
        const DWORDLONG condition = VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL);
        return VerifyVersionInfoW(&wanted, VER_PRODUCT_TYPE, condition) != FALSE;
    }
    std::string SystemFolder() override {
        std::array<wchar_t, MAX_PATH + 1> folder{};
#if defined(_WIN64)
        const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0 || length >= folder.size()) ThrowSystemError(GetLastError());
        return Narrow(std::wstring_view(folder.data(), length));
#else
        // A 32-bit process on 64-bit Windows is sent to SysWOW64 for System32; Sysnative is the real one.
        UINT length = GetSystemWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0 || length >= folder.size()) ThrowSystemError(GetLastError());
        BOOL wow64 = FALSE;
        IsWow64Process(GetCurrentProcess(), &wow64);
        return Narrow(std::wstring_view(folder.data(), length)) + (wow64 ? "\\Sysnative" : "\\System32");
#endif
    }
    std::vector<AccountPolicy> AccountPolicies() override {
        const std::wstring pattern = Widen(SystemFolder() + "\\GroupPolicyUsers\\*");
        WIN32_FIND_DATAW found{};
        FolderSearch search(FindFirstFileW(pattern.c_str(), &found));
        std::vector<AccountPolicy> accounts;
        if (!search) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return accounts;
            ThrowSystemError(error);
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
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) override {
        return ReadFileIfPresent(path);
    }
    std::vector<AppliedPolicyEntry> AppliedPolicies(const std::string& sid) override {
        // The client is a 64-bit service: a 32-bit process asks for its view of the key.
        const std::wstring path = kGroupPolicyState + Widen(sid) + L"\\GPO-List";
        UniqueKey list;
        if (const LSTATUS status =
                RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, list.put())) {
            if (status == ERROR_FILE_NOT_FOUND) return {};
            ThrowSystemError(static_cast<DWORD>(status));
        }
        // The entries are numbered from 0 in the order the client applied them.
        std::vector<std::pair<unsigned long, std::wstring>> numbers;
        for (DWORD at = 0;; ++at) {
            std::array<wchar_t, 256> name{};
            auto length = static_cast<DWORD>(name.size());
            const LSTATUS status =
                RegEnumKeyExW(list.get(), at, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) ThrowSystemError(static_cast<DWORD>(status));
            const std::wstring number(name.data(), length);
            if (number.empty() || number.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
            if (number.size() > 9) continue;  // no client numbers a billion entries
            unsigned long value = 0;
            for (const wchar_t digit : number) value = value * 10 + static_cast<unsigned long>(digit - L'0');
            numbers.emplace_back(value, number);
        }
        std::ranges::sort(numbers);
        std::vector<AppliedPolicyEntry> entries;
        entries.reserve(numbers.size());
        for (const auto& number : numbers) entries.push_back(ReadEntry(list.get(), number.second));
        return entries;
    }
    bool LocalPoliciesTurnedOff() override {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\Microsoft\\Windows\\System",
                         L"DisableLGPOProcessing", RRF_RT_REG_DWORD, nullptr, &value,
                         &size) != ERROR_SUCCESS) {
            return false;
        }
        return value == 1 && IsDomainMember();
    }
};

}  // namespace

LocalPolicyMachine& ThisMachine() {
    static Win32PolicyMachine machine;
    return machine;
}

}  // namespace regtweak
