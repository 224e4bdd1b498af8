// The engine on a store made for another user's root: loading shows that user's settings, OK writes
// them there and in the machine's key, and nothing under the running user's tree changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace regtweak {
namespace {

using testing::FakeForm;
using testing::User;
using testing::Users;

constexpr char kOtherRoot[] = "HKU\\S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr char kExplorer[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr char kDesktop[] = "\\Control Panel\\Desktop";

std::vector<std::string> LinesUnder(const MemoryStore& store, const std::string& root) {
    std::vector<std::string> lines = store.Snapshot();
    std::erase_if(lines, [&](const std::string& line) { return line.rfind(root, 0) != 0; });
    return lines;
}

class OtherUser : public ::testing::Test {
protected:
    MemoryStore store{kOtherRoot};
    FakeForm form;
    std::string driveLetters;

    void SetUp() override {
        // The running user restricts Run and hides drive A; the other user hides C and D and has a
        // menu delay. Each tree has the keys the settings live in.
        store.PutValue(std::string("HKCU") + kExplorer, "NoRun", kRegDword, DwordData(1));
        store.PutValue(std::string("HKCU") + kExplorer, "NoDrives", kRegDword, DwordData(1));
        store.PutValue(std::string("HKCU") + kDesktop, "MenuShowDelay", kRegSz, SzData("100"));
        store.PutValue(kOtherRoot + std::string(kExplorer), "NoDrives", kRegDword, DwordData(12));
        store.PutValue(kOtherRoot + std::string(kExplorer), "NoClose", kRegDword, DwordData(1));
        store.PutValue(kOtherRoot + std::string(kDesktop), "MenuShowDelay", kRegSz, SzData("250"));
    }
};

TEST_F(OtherUser, LoadingShowsTheOtherUsersSettingsAndOkWritesNothingUnderTheRunningUser) {
    const std::vector<std::string> runningUser = LinesUnder(store, "HKCU");
    {
        SettingsRegistry loaded = LoadSettings(form, store, "other", driveLetters);
        EXPECT_TRUE(form.IsChecked(User(0)));   // NoClose
        EXPECT_FALSE(form.IsChecked(User(9)));  // NoRun: the running user's, not this one's
        EXPECT_TRUE(form.IsChecked(User(3)));
        EXPECT_EQ(form.Text(Box::DriveLetters), "CD");
        EXPECT_EQ(form.Text(Box::MenuDelay), "250");

        form.Clear(User(0));
        form.Set(User(9));
        form.Set(User(15));
        form.state.programs = {"C:\\kiosk.exe"};
        form.Set(Users(0));
        form.Text(Box::ServiceTimeout) = "5000";
        ApplySettings(form, loaded);
    }
    EXPECT_EQ(LinesUnder(store, "HKCU"), runningUser);

    const std::string explorer = kOtherRoot + std::string(kExplorer);
    EXPECT_FALSE(store.GetValue(explorer, "NoClose"));
    ASSERT_TRUE(store.GetValue(explorer, "NoRun"));
    EXPECT_EQ(store.GetValue(explorer, "NoRun")->data, DwordData(1));
    ASSERT_TRUE(store.GetValue(explorer + "\\RestrictRun", "1"));
    EXPECT_EQ(store.GetValue(explorer + "\\RestrictRun", "1")->data, SzData("C:\\kiosk.exe"));
    EXPECT_EQ(store.GetValue(kOtherRoot + std::string(kDesktop), "MenuShowDelay")->data, SzData("250"));
    // The machine's setting is the same for every user.
    ASSERT_TRUE(store.GetValue("HKLM\\SYSTEM\\CurrentControlSet\\Control", "WaitToKillServiceTimeout"));
    EXPECT_EQ(store.OpenHandleCount(), 0u);
}

TEST_F(OtherUser, KeysLoadingAndApplyingCreateAreMadeInTheOtherUsersTree) {
    MemoryStore empty{kOtherRoot};
    FakeForm blank;
    {
        SettingsRegistry loaded = LoadSettings(blank, empty, "other", driveLetters);
        ApplySettings(blank, loaded);
    }
    EXPECT_FALSE(empty.KeyExists("HKCU\\Software"));
    EXPECT_TRUE(empty.KeyExists(kOtherRoot + std::string(kExplorer)));
    EXPECT_TRUE(empty.KeyExists(
        kOtherRoot + std::string("\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System")));
    EXPECT_TRUE(empty.KeyExists(
        kOtherRoot + std::string("\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network")));
}

}  // namespace
}  // namespace regtweak
