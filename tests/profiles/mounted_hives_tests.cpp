// A real hive file mounted and unmounted under HKEY_USERS, and the sweep of mounts no running copy of the
// program owns: a mount left by a copy that is gone is unloaded, one a live copy owns stays. An unload
// that something else holds up is tried again; a copy that ends on a fault unloads first.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/profiles/hive_calls.h"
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

using namespace std::chrono_literals;

// As Windows unloads: refused with ERROR_ACCESS_DENIED while a handle another program holds into the hive
// is open (a virus scanner, an indexer). Wine looks only at the mount's root key, so the fake answers for
// the other program's handle, a real one this test opens into the mount.
class HeldByAnotherProgram {
public:
    HiveCalls Calls(std::chrono::milliseconds bound) {
        HiveCalls calls = SystemHiveCalls();
        calls.unloadHive = [this](const wchar_t* name) -> LSTATUS {
            ++tries_;
            if (held_.load() != nullptr) return ERROR_ACCESS_DENIED;
            return RegUnLoadKeyW(HKEY_USERS, name);
        };
        calls.unloadRetry.bound = bound;
        return calls;
    }
    void Hold(const std::wstring& mountName) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, mountName.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        held_.store(key);
    }
    void LetGo() {
        if (const HKEY key = held_.exchange(nullptr); key != nullptr) RegCloseKey(key);
    }
    // As a scan that ends a moment later.
    std::thread LetGoAfter(std::chrono::milliseconds delay) {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            LetGo();
        });
    }
    ~HeldByAnotherProgram() { LetGo(); }
    int Tries() const { return tries_.load(); }

private:
    std::atomic<HKEY> held_{nullptr};
    std::atomic<int> tries_{0};
};

TEST_F(MountedHives, AnUnloadHeldUpByAnotherProgramIsTriedAgainUntilItLetsGo) {
    const std::wstring name = MountNameOf(kProfile);
    HeldByAnotherProgram other;
    const HiveCalls calls = other.Calls(3000ms);
    MountedHive hive = MountedHive::Load(name, hiveFile_.wstring(), calls);
    other.Hold(name);
    std::thread scan = other.LetGoAfter(400ms);
    EXPECT_EQ(hive.Unload(), ERROR_SUCCESS);
    scan.join();
    EXPECT_GT(other.Tries(), 1) << "the unload was not tried again";
    EXPECT_FALSE(Mounted(name));
}

TEST_F(MountedHives, OneHeldPastTheBoundIsReportedAndTheHiveStaysUsableForTheNextTry) {
    const std::wstring name = MountNameOf(kProfile);
    HeldByAnotherProgram other;
    const HiveCalls calls = other.Calls(300ms);
    MountedHive hive = MountedHive::Load(name, hiveFile_.wstring(), calls);
    other.Hold(name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(hive.Unload(), ERROR_ACCESS_DENIED);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "the failure was reported at once";
    EXPECT_GT(other.Tries(), 1);
    EXPECT_TRUE(Mounted(name));
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegGetValueW(hive.Root(), nullptr, L"Marker", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS)
        << "the root was not opened again";
    other.LetGo();
    EXPECT_EQ(hive.Unload(), ERROR_SUCCESS);
    EXPECT_FALSE(Mounted(name));
}

TEST_F(MountedHives, TheSweepTriesAgainToo) {
    const std::wstring abandoned = L"RegTweak_Default";
    MountAsIfKilled(abandoned);
    HeldByAnotherProgram other;
    other.Hold(abandoned);
    std::thread scan = other.LetGoAfter(300ms);
    EXPECT_TRUE(UnloadAbandonedMounts(other.Calls(3000ms)).empty());
    scan.join();
    EXPECT_GT(other.Tries(), 1);
    EXPECT_FALSE(Mounted(abandoned));
}

// The root refused after the load worked (Windows answers so for a hive its permissions lock up, without
// the privileges): the mount is unloaded again, and when that fails too the message says it stays.
TEST_F(MountedHives, ARootThatCannotBeOpenedIsUnloadedAgainAndAFailureThereIsSaid) {
    const std::wstring name = MountNameOf(kProfile);
    for (const bool unloadRefused : {false, true}) {
        HiveCalls calls = SystemHiveCalls();
        calls.openKey = [&](HKEY base, const wchar_t* path, DWORD options, REGSAM access, HKEY* key) {
            if (base == HKEY_USERS && name == path && options == REG_OPTION_BACKUP_RESTORE)
                return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
            return RegOpenKeyExW(base, path, options, access, key);
        };
        calls.unloadHive = [&](const wchar_t* mount) -> LSTATUS {
            return unloadRefused ? ERROR_INVALID_PARAMETER : RegUnLoadKeyW(HKEY_USERS, mount);
        };
        try {
            MountedHive::Load(name, hiveFile_.wstring(), calls);
            ADD_FAILURE() << "a root that cannot be opened was handed on";
        } catch (const ESystemError& e) {
            EXPECT_EQ(e.Code(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
            const bool said =
                std::string(e.what()).find("Профиль остаётся загруженным (HKEY_USERS\\RegTweak_" +
                                           std::string("S-1-5-21-7-7-7-4242)")) != std::string::npos;
            EXPECT_EQ(said, unloadRefused) << e.what();
        }
        EXPECT_EQ(Mounted(name), unloadRefused);
    }
}

// Started as a copy of the program would be, each ends on a fault of its own kind with the hive mounted.
class EndingOnAFault : public MountedHives, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(EndingOnAFault, UnloadsTheMountBeforeTheProcessEnds) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path helper = std::filesystem::path(self).parent_path() / "crash_with_mount.exe";
    const std::wstring name = MountNameOf(kProfile);
    std::wstring command =
        L"\"" + helper.wstring() + L"\" " + GetParam() + L" " + name + L" \"" + hiveFile_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    const UniqueKernelHandle processHandle(process.hProcess);
    const UniqueKernelHandle threadHandle(process.hThread);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_NE(code, 0u);
    EXPECT_NE(code, 2u) << "the helper was started wrongly";
    EXPECT_NE(code, 4u) << "the helper did not end on its fault";
    EXPECT_FALSE(Mounted(name)) << "the mount stayed after the process ended on a fault";
}

INSTANTIATE_TEST_SUITE_P(Faults, EndingOnAFault, ::testing::Values(L"terminate", L"abort", L"fault"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             return std::string(info.param == std::wstring_view(L"terminate") ? "Terminate"
                                                : info.param == std::wstring_view(L"abort")
                                                    ? "Abort"
                                                    : "UnhandledException");
                         });

}  // namespace
}  // namespace regtweak
