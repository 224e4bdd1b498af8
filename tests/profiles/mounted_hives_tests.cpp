// A real hive file mounted and unmounted under HKEY_USERS, and the sweep of mounts no running copy of the
// program owns: a mount left by a copy that is gone is unloaded, one a live copy owns stays.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/profiles/hive_privileges.h"
#include "platform/profiles/mount_owner.h"
#include "platform/profiles/mounted_hive.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

constexpr wchar_t kScratch[] = L"Software\\RegTweak mounted hive test";
constexpr wchar_t kProfile[] = L"S-1-5-21-7-7-7-4242";

bool Mounted(const std::wstring& name) {
    return UsersKeyExists(name);
}

class MountedHives : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        hiveFile_ = std::filesystem::path(temp) / ("regtweak-hive-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove(hiveFile_);
        // A hive file with one value, saved from a scratch key of the running user.
        UniqueKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.put(), nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        RegSetValueExW(key.get(), L"Marker", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        const HivePrivileges privileges = HivePrivileges::Enable();
        ASSERT_EQ(RegSaveKeyW(key.get(), hiveFile_.wstring().c_str(), nullptr), ERROR_SUCCESS);
    }
    void TearDown() override {
        for (const std::wstring& name : {MountNameOf(kProfile), std::wstring(L"RegTweak_Default")}) {
            if (Mounted(name)) {
                const HivePrivileges privileges = HivePrivileges::Enable();
                RegUnLoadKeyW(HKEY_USERS, name.c_str());
            }
        }
        RegDeleteKeyW(HKEY_CURRENT_USER, kScratch);
        std::filesystem::remove(hiveFile_);
    }

    // As a copy of the program that is gone would have left it: mounted, owned by nobody.
    void MountAsIfKilled(const std::wstring& name) {
        const HivePrivileges privileges = HivePrivileges::Enable();
        ASSERT_EQ(RegLoadKeyW(HKEY_USERS, name.c_str(), hiveFile_.wstring().c_str()), ERROR_SUCCESS);
    }

    std::filesystem::path hiveFile_;
};

TEST_F(MountedHives, AMountIsReadableWhileHeldAndGoneAfterUnload) {
    const std::wstring name = MountNameOf(kProfile);
    MountedHive hive = MountedHive::Load(name, hiveFile_.wstring());
    ASSERT_NE(hive.Root(), nullptr);
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegGetValueW(hive.Root(), nullptr, L"Marker", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(Mounted(name));
    EXPECT_EQ(hive.Unload(), ERROR_SUCCESS);
    EXPECT_FALSE(Mounted(name));
    EXPECT_EQ(hive.Root(), nullptr);
}

TEST_F(MountedHives, TheSweepUnloadsWhatNobodyOwnsAndLeavesALiveCopysMount) {
    const std::wstring abandoned = L"RegTweak_Default";
    const std::wstring owned = MountNameOf(kProfile);
    MountAsIfKilled(abandoned);
    // A live copy: it owns the profile's name and has it mounted.
    std::optional<ProfileOwnership> live = ProfileOwnership::Take(owned);
    ASSERT_TRUE(live);
    // Windows keeps a mounted hive's file open: the live copy mounts a file of its own.
    const std::filesystem::path liveFile = hiveFile_.wstring() + L"-live";
    std::filesystem::copy_file(hiveFile_, liveFile, std::filesystem::copy_options::overwrite_existing);
    MountedHive liveHive = MountedHive::Load(owned, liveFile.wstring());

    EXPECT_TRUE(UnloadAbandonedMounts().empty());
    EXPECT_FALSE(Mounted(abandoned)) << "a mount nobody owns stayed";
    EXPECT_TRUE(Mounted(owned)) << "a live copy's mount was unloaded";
    // A second copy cannot take a profile the live one owns.
    EXPECT_FALSE(ProfileOwnership::Take(owned));
    EXPECT_EQ(liveHive.Unload(), ERROR_SUCCESS);
    std::filesystem::remove(liveFile);
}

}  // namespace
}  // namespace regtweak
