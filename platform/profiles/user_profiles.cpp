#include "platform/profiles/user_profiles.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "platform/errors.h"
#include "platform/system_message.h"
#include "platform/win32_handles.h"
#include "platform/win32_text.h"

namespace regtweak {
namespace {

constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr DWORD kMaxNameLength = 256;

[[noreturn]] void Fail(DWORD code) {
    throw ESystemError(code, SystemMessage(code));
}

bool IsPeoplesSid(std::wstring_view sid) {
    return sid.starts_with(L"S-1-5-21-") || sid.starts_with(L"S-1-12-1-");
}

// A text value, REG_EXPAND_SZ expanded by the call itself. ERROR_SUCCESS or the failure.
LSTATUS ReadExpandedText(HKEY key, const wchar_t* subkey, const wchar_t* name, std::wstring& text) {
    // RRF_RT_REG_SZ takes REG_EXPAND_SZ too, expanded; asking for RRF_RT_REG_EXPAND_SZ as well is refused
    // unless the expansion is turned off.
    constexpr DWORD kFlags = RRF_RT_REG_SZ;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        LSTATUS status = RegGetValueW(key, subkey, name, kFlags, nullptr, nullptr, &size);
        if (status != ERROR_SUCCESS) return status;
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2);
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegGetValueW(key, subkey, name, kFlags, nullptr, buffer.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return status;
        text.assign(buffer.data());
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

UniqueLocal SidFromText(std::string_view sid) {
    PSID parsed = nullptr;
    if (!ConvertStringSidToSidW(Widen(sid).c_str(), &parsed)) return {};
    return UniqueLocal(parsed);
}

std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return {};
    const UniqueLocal owned(text);
    return Narrow(text);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    const std::wstring wa = Widen(a), wb = Widen(b);
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

// The profile of a SID, from its ProfileList entry; ERROR_SUCCESS or why there is none.
LSTATUS ReadProfile(HKEY list, const std::wstring& sid, UserProfile& profile) {
    std::wstring folder;
    if (const LSTATUS status = ReadExpandedText(list, sid.c_str(), L"ProfileImagePath", folder))
        return status;
    profile.sid = Narrow(sid);
    profile.folder = Narrow(folder);
    profile.account = AccountNameOf(profile.sid, true);
    profile.name = AccountNameOf(profile.sid, false);
    return ERROR_SUCCESS;
}

UniqueKey OpenProfileList() {
    UniqueKey list;
    if (const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ, list.put())) {
        Fail(static_cast<DWORD>(status));
    }
    return list;
}

}  // namespace

std::string UserProfile::ListText() const {
    return account.empty() ? sid + " (" + folder + ")" : account;
}

std::string UserProfile::ShownName() const {
    return name.empty() ? sid : name;
}

std::string AccountNameOf(std::string_view sid, bool withDomain) {
    const UniqueLocal parsed = SidFromText(sid);
    if (!parsed) return {};
    wchar_t name[kMaxNameLength + 1];
    wchar_t domain[kMaxNameLength + 1];
    DWORD nameLength = kMaxNameLength + 1;
    DWORD domainLength = kMaxNameLength + 1;
    SID_NAME_USE use{};
    if (!LookupAccountSidW(nullptr, parsed.get(), name, &nameLength, domain, &domainLength, &use)) return {};
    if (!withDomain || domainLength == 0) return Narrow(std::wstring_view(name, nameLength));
    return Narrow(std::wstring_view(domain, domainLength)) + "\\" +
           Narrow(std::wstring_view(name, nameLength));
}

std::vector<UserProfile> ListUserProfiles() {
    const UniqueKey list = OpenProfileList();
    std::vector<UserProfile> profiles;
    for (DWORD index = 0;; ++index) {
        wchar_t sid[kMaxNameLength + 1];
        DWORD length = kMaxNameLength + 1;
        const LSTATUS status =
            RegEnumKeyExW(list.get(), index, sid, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || !IsPeoplesSid(sid)) continue;
        UserProfile profile;
        // An entry without a folder is half made or half removed: there is no hive to work on.
        if (ReadProfile(list.get(), std::wstring(sid, length), profile) == ERROR_SUCCESS) {
            profiles.push_back(std::move(profile));
        }
    }
    return profiles;
}

UserProfile FindUserProfile(std::string_view account) {
    std::string sid;
    if (const UniqueLocal parsed = SidFromText(account)) {
        sid = SidText(parsed.get());
    } else {
        // The account's SID as the system resolves the name, else a profile whose account has that name.
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof buffer;
        wchar_t domain[kMaxNameLength + 1];
        DWORD domainLength = kMaxNameLength + 1;
        SID_NAME_USE use{};
        if (LookupAccountNameW(nullptr, Widen(account).c_str(), buffer, &sidSize, domain, &domainLength,
                               &use)) {
            sid = SidText(buffer);
        } else {
            const DWORD reason = GetLastError();
            for (UserProfile& profile : ListUserProfiles()) {
                if (!profile.account.empty() &&
                    (EqualNoCase(profile.account, account) || EqualNoCase(profile.name, account)))
                    return std::move(profile);
            }
            Fail(reason);
        }
    }
    const UniqueKey list = OpenProfileList();
    UserProfile profile;
    if (const LSTATUS status = ReadProfile(list.get(), Widen(sid), profile)) {
        // No entry: the account exists, but has never logged on here.
        Fail(status == ERROR_FILE_NOT_FOUND ? ERROR_NO_SUCH_USER : static_cast<DWORD>(status));
    }
    return profile;
}

std::string DefaultProfileFolder() {
    const UniqueKey list = OpenProfileList();
    std::wstring folder;
    if (const LSTATUS status = ReadExpandedText(list.get(), nullptr, L"Default", folder))
        Fail(static_cast<DWORD>(status));
    return Narrow(folder);
}

std::string RunningUserSid() {
    UniqueKernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD needed = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<DWORD_PTR> buffer((needed + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR));
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(DWORD_PTR)), &needed))
        return {};
    return SidText(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
}

}  // namespace regtweak
