// A local Group Policy as the window's target, over a scratch folder that stands for System32: what the
// machine refuses, loading, OK's files and gpt.ini, and what a failure leaves.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/targets/policy_target.h"
#include "app/targets/win32_user_targets.h"
#include "platform/errors.h"
#include "platform/memory_store.h"
#include "platform/settings_registry.h"
#include "platform/win32_handles.h"
#include "platform/win32_text.h"

namespace regtweak::test {
namespace {

constexpr char kExplorer[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// Answers as a machine of the given edition and role would; its System32 is a scratch folder.
class FakeMachine final : public LocalPolicyMachine {
public:
    explicit FakeMachine(std::string system32) : system32_(std::move(system32)) {}
    std::uint32_t ProductType() override { return productType; }
    bool IsDomainController() override { return domainController; }
    std::string SystemFolder() override { return system32_; }

    std::uint32_t productType = 0x30;  // PRODUCT_PROFESSIONAL
    bool domainController = false;

private:
    std::string system32_;
};

std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class PolicyTarget : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root_ = std::filesystem::path(temp) / ("regtweak-policy-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path Path(const std::string& below) const { return root_ / below; }
    std::string Sys() const { return Narrow(root_.wstring()); }

    // Sets NoFind through the registry access object, as OK's writer does, and commits.
    static void SetNoFind(Target& target) {
        {
            SettingsRegistry registry(target.Open());
            registry.SelectRoot(PredefinedRoot::CurrentUser);
            ASSERT_TRUE(registry.OpenPath(kExplorer, true));
            registry.WriteDword("NoFind", 1);
        }
        target.Commit();
    }

    std::filesystem::path root_;
};

TEST_F(PolicyTarget, TheMachineRefusesWhereItDoesNotApplyThePolicy) {
    FakeMachine machine(Sys());
    MemoryStore runningUser;
    Win32UserTargets targets(runningUser, machine);

    machine.productType = 0x65;  // PRODUCT_CORE: Windows Home
    for (const char* id : {kPolicyAllUsersId, kPolicyNonAdministratorsId, kPolicyAdministratorsId}) {
        try {
            targets.Open(TargetChoice{"", id});
            ADD_FAILURE() << id << " opened on a Home edition";
        } catch (const EUserTargetError& e) {
            EXPECT_NE(std::string(e.what()).find("Выберите пользователей по одному"), std::string::npos)
                << e.what();
        }
    }

    // A domain controller keeps the computer policy, but has no multiple local policies.
    machine.productType = 0x07;  // PRODUCT_STANDARD_SERVER
    machine.domainController = true;
    EXPECT_NE(targets.Open(TargetChoice{"", kPolicyAllUsersId}), nullptr);
    EXPECT_THROW(targets.Open(TargetChoice{"", kPolicyNonAdministratorsId}), EUserTargetError);
    EXPECT_THROW(targets.Open(TargetChoice{"", kPolicyAdministratorsId}), EUserTargetError);
    EXPECT_FALSE(std::filesystem::exists(Path("GroupPolicy"))) << "a refused policy made its folder";
}

TEST_F(PolicyTarget, OkMakesTheFilesAndTheComputerPolicyKeepsTheMachineHalf) {
    FakeMachine machine(Sys());
    std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::NonAdministrators);
    EXPECT_EQ(target->Caption(), "Для локальной политики \"Не администраторы\"");
    EXPECT_FALSE(target->SessionEffects());
    // Only this copy may write it while the target lives.
    EXPECT_THROW(OpenLocalPolicy(machine, LocalPolicyKind::NonAdministrators), EUserTargetError);

    SetNoFind(*target);
    {
        // The machine-wide value goes to the local computer policy, whichever policy the window is on.
        SettingsRegistry registry(target->Open());
        registry.SelectRoot(PredefinedRoot::LocalMachine);
        ASSERT_TRUE(registry.OpenPath("\\SYSTEM\\CurrentControlSet\\Control", true));
        registry.WriteText("WaitToKillServiceTimeout", "5000");
    }
    target->Commit();
    EXPECT_EQ(target->Close(), "");
    target.reset();

    EXPECT_TRUE(std::filesystem::exists(Path("GroupPolicyUsers\\S-1-5-32-545\\User\\Registry.pol")));
    EXPECT_TRUE(std::filesystem::exists(Path("GroupPolicy\\Machine\\Registry.pol")));
    EXPECT_FALSE(std::filesystem::exists(Path("GroupPolicy\\User\\Registry.pol")));
    const std::vector<char> users = FileBytes(Path("GroupPolicyUsers\\S-1-5-32-545\\gpt.ini"));
    const std::string usersIni(users.begin(), users.end());
    // The second OK changed only the computer half, which is not in this file: the user half rose once.
    EXPECT_NE(usersIni.find("Version=65536\r\n"), std::string::npos) << usersIni;
    EXPECT_NE(usersIni.find("gPCUserExtensionNames=[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}"
                            "{D02B1F73-3407-48AE-BA88-E8213C6761F1}]"),
              std::string::npos)
        << usersIni;
    EXPECT_EQ(usersIni.find("gPCMachineExtensionNames"), std::string::npos) << usersIni;
    const std::vector<char> computer = FileBytes(Path("GroupPolicy\\gpt.ini"));
    const std::string computerIni(computer.begin(), computer.end());
    EXPECT_NE(computerIni.find("Version=1\r\n"), std::string::npos) << computerIni;
    EXPECT_NE(computerIni.find("gPCMachineExtensionNames=[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}"
                               "{D02B1F72-3407-48AE-BA88-E8213C6761F1}]"),
              std::string::npos)
        << computerIni;

    // Opened again, it reads what OK wrote.
    const std::unique_ptr<Target> again = OpenLocalPolicy(machine, LocalPolicyKind::NonAdministrators);
    SettingsRegistry registry(again->Open());
    registry.SelectRoot(PredefinedRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenPath(kExplorer, false));
    EXPECT_EQ(registry.ReadDword("NoFind"), 1);
}

TEST_F(PolicyTarget, AFileThatCannotBeReadOrWrittenIsSaidAndLeftWhole) {
    FakeMachine machine(Sys());
    // A gpt.ini whose section header is cut off is refused at loading: nothing is written later.
    const std::string badIni = "[General\r\nVersion=3\r\n";
    WriteBytes(Path("GroupPolicy\\gpt.ini"), badIni);
    const std::unique_ptr<Target> refused = OpenLocalPolicy(machine, LocalPolicyKind::AllUsers);
    try {
        refused->Open();
        ADD_FAILURE() << "a damaged gpt.ini was accepted";
    } catch (const EUserTargetError& e) {
        EXPECT_NE(std::string(e.what()).find("gpt.ini"), std::string::npos) << e.what();
    }
    const std::vector<char> kept = FileBytes(Path("GroupPolicy\\gpt.ini"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), badIni);

    // A gpt.ini another program holds open, sharing reading only: Registry.pol is replaced, gpt.ini cannot
    // be, and the message says exactly that.
    std::filesystem::remove(Path("GroupPolicy\\gpt.ini"));
    WriteBytes(Path("GroupPolicyUsers\\S-1-5-32-544\\gpt.ini"), "[General]\r\nVersion=0\r\n");
    const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::Administrators);
    const UniqueKernelHandle held(
        CreateFileW(Path("GroupPolicyUsers\\S-1-5-32-544\\gpt.ini").wstring().c_str(), GENERIC_READ,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
    try {
        SetNoFind(*target);
        ADD_FAILURE() << "OK went through while gpt.ini was held open";
    } catch (const EUserTargetError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("gpt.ini"), std::string::npos) << text;
        EXPECT_NE(text.find("Уже записаны"), std::string::npos) << text;
        EXPECT_NE(text.find("Registry.pol"), std::string::npos) << text;
        EXPECT_NE(text.find("не повышена"), std::string::npos) << text;
    }
    const std::vector<char> ini = FileBytes(Path("GroupPolicyUsers\\S-1-5-32-544\\gpt.ini"));
    EXPECT_EQ(std::string(ini.begin(), ini.end()), "[General]\r\nVersion=0\r\n");
}

}  // namespace
}  // namespace regtweak::test
