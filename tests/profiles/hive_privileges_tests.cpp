// SeBackupPrivilege and SeRestorePrivilege, which mounting a hive takes: enabled while any HivePrivileges
// lives, and each put back as it was when the last goes, read back from the token itself.
#include "platform/profiles/hive_privileges.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32_handles.h"

namespace regtweak {
namespace {

LUID PrivilegeId(const wchar_t* name) {
    LUID id{};
    EXPECT_TRUE(LookupPrivilegeValueW(nullptr, name, &id));
    return id;
}

// As GetTokenInformation(TokenPrivileges) reports it for this process.
bool IsEnabled(const wchar_t* name) {
    UniqueKernelHandle token;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
    DWORD needed = 0;
    GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &needed);
    std::vector<DWORD_PTR> buffer(needed / sizeof(DWORD_PTR) + 1);
    EXPECT_TRUE(GetTokenInformation(token.get(), TokenPrivileges, buffer.data(),
                                    static_cast<DWORD>(buffer.size() * sizeof(DWORD_PTR)), &needed));
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    const LUID id = PrivilegeId(name);
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
        if (p.Luid.LowPart == id.LowPart && p.Luid.HighPart == id.HighPart)
            return (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    ADD_FAILURE() << "the token does not hold the privilege";
    return false;
}

void SetEnabled(const wchar_t* name, bool enabled) {
    UniqueKernelHandle token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.put()));
    TOKEN_PRIVILEGES wanted{1, {{PrivilegeId(name), enabled ? static_cast<DWORD>(SE_PRIVILEGE_ENABLED) : 0}}};
    ASSERT_TRUE(AdjustTokenPrivileges(token.get(), FALSE, &wanted, 0, nullptr, nullptr));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

struct Before {
    std::string_view name;
    bool backup;
    bool restore;
};

void PrintTo(const Before& b, std::ostream* os) {
    *os << b.name;
}

class HivePrivilegesTest : public ::testing::TestWithParam<Before> {
protected:
    void SetUp() override {
        backupAtStart_ = IsEnabled(SE_BACKUP_NAME);
        restoreAtStart_ = IsEnabled(SE_RESTORE_NAME);
        SetEnabled(SE_BACKUP_NAME, GetParam().backup);
        SetEnabled(SE_RESTORE_NAME, GetParam().restore);
    }
    void TearDown() override {
        SetEnabled(SE_BACKUP_NAME, backupAtStart_);
        SetEnabled(SE_RESTORE_NAME, restoreAtStart_);
    }

    bool backupAtStart_ = false;
    bool restoreAtStart_ = false;
};

TEST_P(HivePrivilegesTest, EnablesBothWhileHeldAndPutsEachBackAsItWas) {
    {
        const HivePrivileges held = HivePrivileges::Enable();
        EXPECT_TRUE(IsEnabled(SE_BACKUP_NAME));
        EXPECT_TRUE(IsEnabled(SE_RESTORE_NAME));
    }
    EXPECT_EQ(IsEnabled(SE_BACKUP_NAME), GetParam().backup);
    EXPECT_EQ(IsEnabled(SE_RESTORE_NAME), GetParam().restore);
}

// Moved to another owner, the privileges stay until that owner lets them go.
TEST_P(HivePrivilegesTest, StayEnabledUntilTheirLastOwnerGoes) {
    {
        HivePrivileges later = [] {
            HivePrivileges first = HivePrivileges::Enable();
            return HivePrivileges(std::move(first));
        }();
        EXPECT_TRUE(IsEnabled(SE_BACKUP_NAME));
        EXPECT_TRUE(IsEnabled(SE_RESTORE_NAME));
    }
    EXPECT_EQ(IsEnabled(SE_BACKUP_NAME), GetParam().backup);
    EXPECT_EQ(IsEnabled(SE_RESTORE_NAME), GetParam().restore);
}

// Two hives held at once (the window opens the next user before it lets go of the one before) and let go
// of in the order they were taken: the first to go must not take the privileges from the other.
TEST_P(HivePrivilegesTest, OverlappingHoldersKeepThemUntilTheLastGoesInEitherOrder) {
    for (const bool firstGoesFirst : {true, false}) {
        {
            std::optional<HivePrivileges> first = HivePrivileges::Enable();
            std::optional<HivePrivileges> second = HivePrivileges::Enable();
            (firstGoesFirst ? first : second).reset();
            EXPECT_TRUE(IsEnabled(SE_BACKUP_NAME)) << firstGoesFirst;
            EXPECT_TRUE(IsEnabled(SE_RESTORE_NAME)) << firstGoesFirst;
        }
        EXPECT_EQ(IsEnabled(SE_BACKUP_NAME), GetParam().backup) << firstGoesFirst;
        EXPECT_EQ(IsEnabled(SE_RESTORE_NAME), GetParam().restore) << firstGoesFirst;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, HivePrivilegesTest,
    ::testing::Values(Before{"NeitherEnabled", false, false}, Before{"BackupEnabled", true, false},
                      Before{"RestoreEnabled", false, true}, Before{"BothEnabled", true, true}),
    [](const ::testing::TestParamInfo<Before>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
