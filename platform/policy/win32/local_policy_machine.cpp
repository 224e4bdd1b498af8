#include "platform/policy/win32/local_policy_machine.h"

#include <windows.h>
// After windows.h, which they need.
#include <ntsecapi.h>

#include <array>
#include <memory>

#include "platform/files/file_contents.h"
#include "platform/policy/local_policies.h"
#include "platform/profiles/user_profiles.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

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
