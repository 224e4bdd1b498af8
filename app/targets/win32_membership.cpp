#include "app/targets/win32_membership.h"

#include <windows.h>

#include <authz.h>
#include <sddl.h>

#include <stdexcept>
#include <type_traits>
#include <vector>

#include "app/win32/system_library.h"
#include "platform/profiles/user_profiles.h"
#include "platform/security/admin_check.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

// The Authz calls, looked up once; the look-up itself runs on whichever thread asks first.
struct AuthzCalls {
    decltype(&::AuthzInitializeResourceManager) initializeResourceManager;
    decltype(&::AuthzFreeResourceManager) freeResourceManager;
    decltype(&::AuthzInitializeContextFromSid) initializeContextFromSid;
    decltype(&::AuthzGetInformationFromContext) getInformationFromContext;
    decltype(&::AuthzFreeContext) freeContext;
};

const AuthzCalls& Authz() {
    static const AuthzCalls calls = [] {
        static SystemLibrary library(L"authz.dll");
        return AuthzCalls{
            library.Get<std::remove_pointer_t<decltype(&::AuthzInitializeResourceManager)>>(
                "AuthzInitializeResourceManager"),
            library.Get<std::remove_pointer_t<decltype(&::AuthzFreeResourceManager)>>(
                "AuthzFreeResourceManager"),
            library.Get<std::remove_pointer_t<decltype(&::AuthzInitializeContextFromSid)>>(
                "AuthzInitializeContextFromSid"),
            library.Get<std::remove_pointer_t<decltype(&::AuthzGetInformationFromContext)>>(
                "AuthzGetInformationFromContext"),
            library.Get<std::remove_pointer_t<decltype(&::AuthzFreeContext)>>("AuthzFreeContext")};
    }();
    return calls;
}

[[noreturn]] void ThrowLastError() {
    ThrowSystemError(GetLastError());
}

PSID Administrators(UniqueSid& owner) {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                  0, 0, 0, 0, owner.put()))
        ThrowLastError();
    return owner.get();
}

// The running user's logon, from the process's token.
bool RunningUserIsAdministrator() {
    UniqueKernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, token.put())) ThrowLastError();
    TOKEN_ELEVATION_TYPE elevation = TokenElevationTypeDefault;
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenElevationType, &elevation, sizeof elevation, &size))
        ThrowLastError();
    UniqueKernelHandle asked;
    if (elevation == TokenElevationTypeLimited) {
        TOKEN_LINKED_TOKEN linked{};
        if (!GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size))
            ThrowLastError();
        asked.reset(linked.LinkedToken);  // an impersonation token, as CheckTokenMembership wants
    } else if (!DuplicateToken(token.get(), SecurityIdentification, asked.put())) {
        ThrowLastError();
    }
    UniqueSid owner;
    BOOL member = FALSE;
    if (!CheckTokenMembership(asked.get(), Administrators(owner), &member)) ThrowLastError();
    return member != FALSE;
}

void FreeResourceManager(AUTHZ_RESOURCE_MANAGER_HANDLE manager) {
    Authz().freeResourceManager(manager);
}
void FreeClientContext(AUTHZ_CLIENT_CONTEXT_HANDLE context) {
    Authz().freeContext(context);
}
using UniqueResourceManager = UniqueHandle<AUTHZ_RESOURCE_MANAGER_HANDLE, &FreeResourceManager>;
using UniqueClientContext = UniqueHandle<AUTHZ_CLIENT_CONTEXT_HANDLE, &FreeClientContext>;

bool AccountIsAdministrator(const std::string& sid) {
    PSID parsed = nullptr;
    if (!ConvertStringSidToSidW(Widen(sid).c_str(), &parsed)) ThrowLastError();
    const UniqueLocal ownedSid(parsed);
    const AuthzCalls& authz = Authz();
    UniqueResourceManager manager;
    if (!authz.initializeResourceManager(AUTHZ_RM_FLAG_NO_AUDIT, nullptr, nullptr, nullptr, nullptr,
                                         manager.put()))
        ThrowLastError();
    UniqueClientContext context;
    if (!authz.initializeContextFromSid(0, parsed, manager.get(), nullptr, LUID{}, nullptr, context.put()))
        ThrowLastError();
    DWORD needed = 0;
    authz.getInformationFromContext(context.get(), AuthzContextInfoGroupsSids, 0, &needed, nullptr);
    if (needed == 0) ThrowLastError();
    // TOKEN_GROUPS and the SIDs after it, aligned for the pointers it holds.
    std::vector<DWORD_PTR> buffer((needed + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR));
    if (!authz.getInformationFromContext(context.get(), AuthzContextInfoGroupsSids,
                                         static_cast<DWORD>(buffer.size() * sizeof(DWORD_PTR)), &needed,
                                         buffer.data()))
        ThrowLastError();
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    std::vector<TokenGroup> list;
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& entry = groups->Groups[i];
        if (!IsValidSid(entry.Sid)) continue;
        list.push_back({SidBytes(static_cast<const std::uint8_t*>(entry.Sid), GetLengthSid(entry.Sid)),
                        static_cast<std::uint32_t>(entry.Attributes)});
    }
    return ListsAdministrators(list);
}

}  // namespace

bool Win32AdministratorMembership::IsAdministrator(const std::string& sid) {
    if (sid == RunningUserSid()) return RunningUserIsAdministrator();
    return AccountIsAdministrator(sid);
}

}  // namespace regtweak
