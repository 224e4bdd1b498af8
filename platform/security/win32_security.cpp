#include "platform/security/win32_security.h"

#include <windows.h>

#include <vector>

#include "platform/security/admin_check.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

constexpr DWORD kMaxUserNameLength = 256;  // UNLEN
// A token's groups can change size between asking and reading; a few rounds settle it.
constexpr int kReadAttempts = 4;

UniqueKernelHandle OpenToken() {
    UniqueKernelHandle token;
    // OpenAsSelf: the check runs in the process's own security context, as the thread may impersonate
    // someone without the right to look at their own token.
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.put())) return token;
    if (GetLastError() != ERROR_NO_TOKEN) return {};
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    return token;
}

// The token's TOKEN_GROUPS in a buffer as large as the system says it needs; empty on failure.
// Held as DWORD_PTR so the pointers inside it are aligned.
std::vector<DWORD_PTR> ReadGroups(HANDLE token) {
    DWORD needed = 0;
    GetTokenInformation(token, TokenGroups, nullptr, 0, &needed);
    for (int attempt = 0; attempt < kReadAttempts && needed != 0; ++attempt) {
        std::vector<DWORD_PTR> buffer((needed + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR));
        const auto size = static_cast<DWORD>(buffer.size() * sizeof(DWORD_PTR));
        if (GetTokenInformation(token, TokenGroups, buffer.data(), size, &needed)) return buffer;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    return {};
}

}  // namespace

bool IsUserAdmin() {
    const UniqueKernelHandle token = OpenToken();
    if (!token) return false;
    const std::vector<DWORD_PTR> buffer = ReadGroups(token.get());
    if (buffer.empty()) return false;

    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    UniqueSid administrators;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                  0, 0, 0, 0, administrators.put()))
        return false;

    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    std::vector<TokenGroup> list;
    list.reserve(groups->GroupCount);
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& entry = groups->Groups[i];
        if (!IsValidSid(entry.Sid)) continue;
        list.push_back({SidBytes(static_cast<const std::uint8_t*>(entry.Sid), GetLengthSid(entry.Sid)),
                        static_cast<std::uint32_t>(entry.Attributes)});
    }
    const SidBytes wanted(static_cast<const std::uint8_t*>(administrators.get()),
                          GetLengthSid(administrators.get()));
    return ListsGroup(list, wanted);
}

bool RunsAsLocalSystem() {
    const UniqueKernelHandle token = OpenToken();
    if (!token) return false;
    // TOKEN_USER and the SID after it, aligned for the pointer it starts with.
    std::vector<DWORD_PTR> buffer(64);
    DWORD needed = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(DWORD_PTR)), &needed))
        return false;
    return IsWellKnownSid(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, WinLocalSystemSid) !=
           0;
}

std::string GetLogonUserName() {
    wchar_t buffer[kMaxUserNameLength + 1];
    DWORD size = kMaxUserNameLength + 1;
    // On success size counts the terminator too.
    if (!GetUserNameW(buffer, &size) || size == 0) return "Unknown";
    return Narrow(std::wstring_view(buffer, size - 1));
}

}  // namespace regtweak
