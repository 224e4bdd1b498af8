// The token and user-name calls on the system they run on. Wine's default prefix runs every program as
// a member of Administrators; the refusing side is covered through the membership rule.

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/security/win32_security.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

TEST(IsUserAdmin, AgreesWithTheSystemForAnEnabledMembership) {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    UniqueSid administrators;
    ASSERT_TRUE(AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, administrators.put()));
    BOOL member = FALSE;
    ASSERT_TRUE(CheckTokenMembership(nullptr, administrators.get(), &member));
    if (!member) GTEST_SKIP() << "this account holds no enabled Administrators membership to compare with";
    EXPECT_TRUE(IsUserAdmin());
}

TEST(GetLogonUserName, GivesTheAccountName) {
    const std::string name = GetLogonUserName();
    EXPECT_NE(name, "Unknown");
    EXPECT_FALSE(name.empty());
    wchar_t env[512];
    const DWORD length = GetEnvironmentVariableW(L"USERNAME", env, 512);
    if (length > 0 && length < 512) {
        EXPECT_EQ(name, Narrow(std::wstring_view(env, length)));
    }
}

}  // namespace
}  // namespace regtweak
