// A run without a window over a memory registry: what /apply and /save write, the exit status of each
// ending, and the messages. The files are real files in a scratch folder; the target is a fake over
// the memory store, so nothing of the real registry is touched.

#include "app/batch/batch_run.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/memory_store.h"
#include "platform/text/win32_text.h"

namespace regtweak::testing {
namespace {

namespace fs = std::filesystem;

const std::string kExplorer = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const std::string kDesktop = "HKCU\\Control Panel\\Desktop";

// Another profile's registry: no session effects, and a count of how often it was opened and let go of.
class FakeTarget final : public Target {
public:
    explicit FakeTarget(MemoryStore& store) : store_(store) {}
    std::string Id() const override { return "S-1-5-21-1-2-3-1001"; }
    std::string Caption() const override { return "Для пользователя \"pupil\""; }
    bool SessionEffects() const override { return false; }
    std::string Warning() const override { return warning; }
    RegistryStore& Open() override { return store_; }
    std::string Close() noexcept override { return {}; }

    std::string warning;

private:
    MemoryStore& store_;
};

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / (L"пакет-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Every profile has them, and OK never makes them.
        store_.PutKey(kDesktop);
        store_.PutKey(kDesktop + "\\WindowMetrics");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const wchar_t* name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return Narrow((folder_ / name).wstring());
    }

    int Run(std::vector<std::string> args) {
        const BatchSystem system{.isUserAdmin = [this] { return admin_; },
                                 .runsAsLocalSystem = [this] { return system_; },
                                 .openTarget = [this](const UserTarget& wanted) -> std::unique_ptr<Target> {
                                     opened_.push_back(wanted);
                                     auto target = std::make_unique<FakeTarget>(store_);
                                     target->warning = warning_;
                                     return target;
                                 },
                                 .unloadAbandoned = [] { return std::vector<std::string>{}; },
                                 .said = [this](const std::string& text) { said_ += text + "\n"; }};
        const std::optional<int> status = RunWithoutWindow(args, system);
        EXPECT_TRUE(status.has_value());
        return status.value_or(-1);
    }

    std::vector<std::string> ValueLines() const {
        std::vector<std::string> lines = store_.Snapshot();
        std::erase_if(lines, [](const std::string& line) { return line.find(" : [") == std::string::npos; });
        return lines;
    }

    fs::path folder_;
    MemoryStore store_;
    bool admin_ = true;
    bool system_ = false;
    std::vector<UserTarget> opened_;
    std::string said_;
    std::string warning_;  // what the target warns of, as a policy the domain turned off does
};

constexpr char kClassroom[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
    "\"NoRun\"=dword:00000001\r\n"
    "\"NoDriveTypeAutoRun\"=dword:000000ff\r\n"
    "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
    "\"MenuShowDelay\"=\"100\"\r\n";

TEST_F(BatchRun, ApplyWritesTheFilesStateAndNothingElse) {
    store_.PutValue(kExplorer, "NoClose", kRegDword, DwordData(1));
    const std::string file = Write(L"класс.reg", kClassroom);
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file}), 0) << said_;
    EXPECT_EQ(store_.GetValue(kExplorer, "NoRun")->data, DwordData(1));
    EXPECT_EQ(store_.GetValue(kDesktop, "MenuShowDelay")->data, SzData("100"));
    EXPECT_FALSE(store_.GetValue(kExplorer, "NoClose").has_value());  // not in the file: off
    EXPECT_FALSE(store_.GetValue(kExplorer, "NoDriveTypeAutoRun").has_value());
    EXPECT_NE(said_.find("пропущены: 1"), std::string::npos) << said_;
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].kind, UserTarget::Kind::Account);
}

// The warning the window shows once after loading, such as local policies a domain turned off: a run
// says it too, and a write that succeeds still ends with status 0.
TEST_F(BatchRun, TheTargetsWarningIsSaidAndTheWriteStillSucceeds) {
    warning_ = "Политика домена отключила на этом компьютере обработку локальных групповых политик.";
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + Write(L"класс.reg", kClassroom)}), 0) << said_;
    EXPECT_NE(said_.find(warning_ + "\n"), std::string::npos) << said_;
    EXPECT_EQ(store_.GetValue(kExplorer, "NoRun")->data, DwordData(1));
}

TEST_F(BatchRun, SaveThenApplyAfterAChangeGivesTheSavedStateBack) {
    store_.PutValue(kExplorer, "NoClose", kRegDword, DwordData(1));
    store_.PutValue(kExplorer, "NoDrives", kRegDword, DwordData(12));
    store_.PutValue(kDesktop, "MenuShowDelay", kRegSz, SzData("250"));
    for (const std::wstring backup : {L"backup.reg", L"backup"}) {
        const std::string path = Narrow((folder_ / backup).wstring());
        const std::vector<std::string> before = ValueLines();
        ASSERT_EQ(Run({"/user:pupil", "/save:" + path}), 0) << said_;
        // Loading makes the two keys it always makes, as the window's does; no value changes.
        EXPECT_EQ(ValueLines(), before);
        // A first OK makes the keys OK makes; what it writes is what was there.
        ASSERT_EQ(Run({"/user:pupil", "/apply:" + path}), 0) << said_;
        const std::vector<std::string> saved = store_.Snapshot();
        ASSERT_EQ(Run({"/user:pupil", "/apply:" + Write(L"other.reg", kClassroom)}), 0) << said_;
        ASSERT_NE(store_.Snapshot(), saved);
        EXPECT_EQ(Run({"/user:pupil", "/apply:" + path}), 0) << said_;
        EXPECT_EQ(store_.Snapshot(), saved) << Narrow(backup);
    }
    EXPECT_TRUE(fs::exists(folder_ / L"backup" / L"User" / L"Registry.pol"));
    EXPECT_TRUE(fs::exists(folder_ / L"backup" / L"Machine" / L"Registry.pol"));
}

// A Registry.pol chosen in a folder laid out as the Group Policy export writes it brings its other half:
// the service timeout lives in Machine\Registry.pol.
TEST_F(BatchRun, AUserRegistryPolBringsTheMachineHalfAlong) {
    store_.PutValue(kExplorer, "NoClose", kRegDword, DwordData(1));
    store_.PutValue("HKLM\\SYSTEM\\CurrentControlSet\\Control", "WaitToKillServiceTimeout", kRegSz,
                    SzData("5000"));
    const std::string folder = Narrow((folder_ / L"политика").wstring());
    ASSERT_EQ(Run({"/user:pupil", "/save:" + folder}), 0) << said_;
    ASSERT_EQ(Run({"/user:pupil", "/apply:" + Write(L"other.reg", kClassroom)}), 0) << said_;
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + folder + "\\User\\Registry.pol"}), 0) << said_;
    EXPECT_EQ(store_.GetValue("HKLM\\SYSTEM\\CurrentControlSet\\Control", "WaitToKillServiceTimeout")->data,
              SzData("5000"));
    EXPECT_EQ(store_.GetValue(kExplorer, "NoClose")->data, DwordData(1));
    EXPECT_NE(said_.find("Machine\\Registry.pol"), std::string::npos) << said_;
}

TEST_F(BatchRun, ABadLineRefusesWithStatusTwoAndWritesNothing) {
    const std::vector<std::string> before = store_.Snapshot();
    const std::string file = Write(L"bad.reg", std::string(kClassroom) + "\"NoFind\"=dword:1x\r\n");
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file, "/log:" + Narrow((folder_ / L"журнал.log").wstring())}),
              2);
    EXPECT_NE(said_.find("строка 8"), std::string::npos) << said_;
    EXPECT_EQ(store_.Snapshot(), before);
    EXPECT_TRUE(opened_.empty());
    // The log has the same message, in UTF-8.
    std::ifstream log(folder_ / L"журнал.log", std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("строка 8"), std::string::npos) << logged;
}

TEST_F(BatchRun, RefusalsBeforeAnyTargetIsOpened) {
    const std::string file = Write(L"класс.reg", kClassroom);
    const std::vector<std::string> before = store_.Snapshot();
    system_ = true;
    EXPECT_EQ(Run({"/apply:" + file}), 2);
    EXPECT_NE(said_.find("SYSTEM"), std::string::npos) << said_;
    EXPECT_NE(said_.find("/policy:nonadmins"), std::string::npos) << said_;
    system_ = false;
    admin_ = false;
    EXPECT_EQ(Run({"/apply:" + file}), 2);
    admin_ = true;
    EXPECT_EQ(Run({"/apply:" + file, "/save:x.reg"}), 2);
    EXPECT_EQ(Run({"/apply:" + file, "/user:a", "/user:b"}), 2);
    EXPECT_EQ(Run({"/apply:" + Narrow((folder_ / L"нет.reg").wstring())}), 2);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(store_.Snapshot(), before) << said_;
}

TEST_F(BatchRun, AWriteThatFailsEndsWithStatusOneAndSaysWhatIsWritten) {
    store_.SetFaultHook([](const StoreCallInfo& call) {
        return call.call == StoreCall::SetValue && call.name == "MenuShowDelay" ? kAccessDenied : kSuccess;
    });
    const std::string file = Write(L"класс.reg", kClassroom);
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file}), 1);
    EXPECT_NE(said_.find("MenuShowDelay"), std::string::npos) << said_;
    EXPECT_NE(said_.find("Как в файле:"), std::string::npos) << said_;
    EXPECT_NE(said_.find("Не как в файле: MenuShowDelay"), std::string::npos) << said_;
}

TEST_F(BatchRun, WithoutAnActionTheWindowStarts) {
    const BatchSystem system{};
    EXPECT_FALSE(RunWithoutWindow(std::vector<std::string>{"/user:pupil"}, system).has_value());
}

}  // namespace
}  // namespace regtweak::testing
