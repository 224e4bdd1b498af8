// A local Group Policy as the window's target, over a scratch folder that stands for System32: what the
// machine refuses, loading, OK's files and gpt.ini, and what a failure leaves.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/targets/policy_target.h"
#include "app/targets/win32_user_targets.h"
#include "platform/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/policy/win32/policy_files_owner.h"
#include "platform/registry/memory_store.h"
#include "platform/registry/settings_registry.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"
#include "tests/support/planted_policy_machine.h"
#include "tests/support/policy_bytes.h"

namespace regtweak::test {
namespace {

constexpr char kExplorer[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// Answers as a machine of the given edition and role would; its System32 is a scratch folder.
class FakeMachine final : public testing::PlantedPolicyMachine {
public:
    explicit FakeMachine(std::string folder) { system32 = std::move(folder); }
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

    std::string Text(const std::filesystem::path& path) const {
        const std::vector<char> bytes = FileBytes(path);
        return {bytes.begin(), bytes.end()};
    }

    // Sets NoFind and commits while another program holds the file open, sharing reading only, for longer
    // than OK waits for it; answers the message OK refuses with.
    static std::string CommitRefusedWhileHeld(Target& target, const std::filesystem::path& held) {
        const UniqueKernelHandle handle(CreateFileW(held.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                    nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_NE(handle.get(), INVALID_HANDLE_VALUE);
        try {
            SetNoFind(target);
        } catch (const EUserTargetError& e) {
            return e.what();
        }
        ADD_FAILURE() << "OK went through while " << held << " was held open";
        return "";
    }

    std::filesystem::path root_;
};

TEST_F(PolicyTarget, TheMachineRefusesWhereItDoesNotApplyThePolicy) {
    FakeMachine machine(Sys());
    MemoryStore runningUser;
    Win32UserTargets targets(runningUser, machine);

    machine.productType = 0x65;  // PRODUCT_CORE: Windows Home
    for (const char* id : {"*policy:all", "*policy:nonadmins", "*policy:admins"}) {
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
    EXPECT_NE(targets.Open(TargetChoice{"", "*policy:all"}), nullptr);
    EXPECT_THROW(targets.Open(TargetChoice{"", "*policy:nonadmins"}), EUserTargetError);
    EXPECT_THROW(targets.Open(TargetChoice{"", "*policy:admins"}), EUserTargetError);
    EXPECT_FALSE(std::filesystem::exists(Path("GroupPolicy"))) << "a refused policy made its folder";
}

// A domain policy that turns off the local policies' processing is said for every local policy, once
// after loading, and OK still writes.
TEST_F(PolicyTarget, LocalPoliciesTurnedOffByTheDomainAreSaid) {
    FakeMachine machine(Sys());
    const LocalPolicyKind kinds[] = {LocalPolicyKind::AllUsers, LocalPolicyKind::NonAdministrators,
                                     LocalPolicyKind::Administrators, LocalPolicyKind::Account};
    for (const bool turnedOff : {false, true}) {
        machine.turnedOff = turnedOff;
        for (const LocalPolicyKind kind : kinds) {
            const std::unique_ptr<Target> target =
                OpenLocalPolicy(machine, kind, "S-1-5-21-1-2-3-1001", "Ученик");
            const std::string warning = target->Warning();
            if (!turnedOff) {
                EXPECT_EQ(warning, "") << target->Caption();
                continue;
            }
            EXPECT_NE(warning.find("отключила на этом компьютере обработку локальных групповых политик"),
                      std::string::npos)
                << warning;
            EXPECT_NE(warning.find("DisableLGPOProcessing"), std::string::npos) << warning;
            SetNoFind(*target);
            EXPECT_EQ(target->Close(), "");
        }
    }
    EXPECT_TRUE(std::filesystem::exists(Path("GroupPolicyUsers\\S-1-5-21-1-2-3-1001\\User\\Registry.pol")));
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

    // A gpt.ini another program holds open, sharing reading only, for longer than OK waits: Registry.pol
    // is replaced, gpt.ini cannot be, and OK puts back the Registry.pol it replaced, so that the change
    // does not wait for whoever raises the version next.
    std::filesystem::remove(Path("GroupPolicy\\gpt.ini"));
    const testing::Bytes foreignBytes =
        testing::PolFile({{u"Software\\Policies\\Other", u"Setting", 4, testing::Dword(5)}});
    const std::string foreignPol(foreignBytes.begin(), foreignBytes.end());
    WriteBytes(Path("GroupPolicyUsers\\S-1-5-32-544\\User\\Registry.pol"), foreignPol);
    WriteBytes(Path("GroupPolicyUsers\\S-1-5-32-544\\gpt.ini"), "[General]\r\nVersion=0\r\n");
    const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::Administrators);
    const std::string text = CommitRefusedWhileHeld(*target, Path("GroupPolicyUsers\\S-1-5-32-544\\gpt.ini"));
    EXPECT_NE(text.find("gpt.ini"), std::string::npos) << text;
    EXPECT_NE(text.find("ни один файл политики не изменён"), std::string::npos) << text;
    EXPECT_EQ(text.find("Не удалось вернуть"), std::string::npos) << text;
    EXPECT_EQ(Text(Path("GroupPolicyUsers\\S-1-5-32-544\\gpt.ini")), "[General]\r\nVersion=0\r\n");
    EXPECT_EQ(Text(Path("GroupPolicyUsers\\S-1-5-32-544\\User\\Registry.pol")), foreignPol);
}

// Another tool changes the files while the window is open: OK merges into them as they are when it
// writes, or refuses and writes nothing where they no longer read.
TEST_F(PolicyTarget, FilesChangedAfterLoadingAreMergedIntoAsTheyAreAtOk) {
    using testing::Dword;
    using testing::Encoded;
    using testing::Joined;
    using testing::PolHeader;
    const std::u16string explorer = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    const testing::Bytes a = Encoded({u"Software\\Policies\\Vendor", u"A", 4, Dword(1)});
    const testing::Bytes b = Encoded({u"Software\\Policies\\Vendor", u"B", 4, Dword(2)});
    const testing::Bytes noRun = Encoded({explorer, u"NoRun", 4, Dword(1)});
    const testing::Bytes noFind = Encoded({explorer, u"NoFind", 4, Dword(1)});
    const auto text = [](const testing::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    struct Case {
        const char* name;
        testing::Bytes changedTo;  // the file after the other tool; empty: left alone
        std::string gptIniChangedTo;
        testing::Bytes expected;  // empty: OK is refused and the file stays as the other tool left it
        std::string expectedGptIni;
    };
    const std::string raised = "[General]\r\nVersion=196608\r\n";
    const Case cases[] = {
        {"an entry added", Joined({PolHeader(), a, b, noRun}), "", Joined({PolHeader(), a, b, noRun, noFind}),
         ""},
        {"an entry removed", Joined({PolHeader(), noRun}), "", Joined({PolHeader(), noRun, noFind}), ""},
        {"the file damaged", Joined({PolHeader(), a, {0x5B, 0}}), "", {}, ""},
        {"gpt.ini raised",
         {},
         "[General]\r\nVersion=131072\r\n",
         Joined({PolHeader(), a, noRun, noFind}),
         raised},
    };
    FakeMachine machine(Sys());
    const std::filesystem::path pol = Path("GroupPolicyUsers\\S-1-5-32-545\\User\\Registry.pol");
    const std::filesystem::path ini = Path("GroupPolicyUsers\\S-1-5-32-545\\gpt.ini");
    for (const Case& c : cases) {
        WriteBytes(pol, text(Joined({PolHeader(), a, noRun})));
        WriteBytes(ini, "[General]\r\nVersion=65536\r\n");
        const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::NonAdministrators);
        target->Open();  // the window's loading
        ASSERT_EQ(target->Close(), "");
        if (!c.changedTo.empty()) WriteBytes(pol, text(c.changedTo));
        if (!c.gptIniChangedTo.empty()) WriteBytes(ini, c.gptIniChangedTo);
        if (c.expected.empty()) {
            EXPECT_THROW(SetNoFind(*target), EUserTargetError) << c.name;
            EXPECT_EQ(Text(pol), text(c.changedTo)) << c.name;
            continue;
        }
        SetNoFind(*target);
        EXPECT_EQ(Text(pol), text(c.expected)) << c.name;
        const std::string gpt = Text(ini);
        EXPECT_NE(gpt.find(c.expectedGptIni.empty() ? "Version=131072" : "Version=196608"), std::string::npos)
            << c.name << ": " << gpt;
    }
    // Changed in the moment between OK's reading and its writing: refused, and the other tool's file stays.
    WriteBytes(pol, text(Joined({PolHeader(), noRun})));
    const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::NonAdministrators);
    {
        SettingsRegistry registry(target->Open());
        registry.SelectRoot(PredefinedRoot::CurrentUser);
        ASSERT_TRUE(registry.OpenPath(kExplorer, true));
        registry.WriteDword("NoFind", 1);
    }
    WriteBytes(pol, text(Joined({PolHeader(), b, noRun})));
    try {
        target->Commit();
        ADD_FAILURE() << "OK wrote over a file changed since it read it";
    } catch (const EUserTargetError& e) {
        EXPECT_NE(std::string(e.what()).find("изменила другая программа"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Text(pol), text(Joined({PolHeader(), b, noRun})));
}

TEST_F(PolicyTarget, ARegistryPolThatWasNotThereIsGoneAgainWhenGptIniCannotBeWritten) {
    FakeMachine machine(Sys());
    WriteBytes(Path("GroupPolicy\\gpt.ini"), "[General]\r\nVersion=0\r\n");
    const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::AllUsers);
    const std::string text = CommitRefusedWhileHeld(*target, Path("GroupPolicy\\gpt.ini"));
    EXPECT_NE(text.find("ни один файл политики не изменён"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(Path("GroupPolicy\\User\\Registry.pol")));
    // The folder OK made for it is gone with it.
    EXPECT_FALSE(std::filesystem::exists(Path("GroupPolicy\\User")));
}

// The Group Policy editor makes the policies' folders hidden; OK makes them so too, and removes what a
// write that was killed left there.
TEST_F(PolicyTarget, OkMakesThePolicyFoldersHiddenAndRemovesWhatAKilledWriteLeft) {
    FakeMachine machine(Sys());
    std::filesystem::create_directories(Path("GroupPolicy\\User"));
    wchar_t leftover[MAX_PATH] = {};
    ASSERT_NE(GetTempFileNameW(Path("GroupPolicy\\User").c_str(), kTemporaryFilePrefix, 0, leftover), 0u);
    const std::unique_ptr<Target> all = OpenLocalPolicy(machine, LocalPolicyKind::AllUsers);
    SetNoFind(*all);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    const std::unique_ptr<Target> nonAdmins = OpenLocalPolicy(machine, LocalPolicyKind::NonAdministrators);
    SetNoFind(*nonAdmins);
    const DWORD users = GetFileAttributesW(Path("GroupPolicyUsers").c_str());
    ASSERT_NE(users, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(users & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(GetFileAttributesW(Path("GroupPolicyUsers\\S-1-5-32-545").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// gpt.ini is raised from what was read with the Registry.pol files: one that another tool rewrote between
// OK's reading and its writing is refused with every file as it was.
TEST_F(PolicyTarget, AGptIniChangedSinceReadingRefusesTheOk) {
    FakeMachine machine(Sys());
    WriteBytes(Path("GroupPolicy\\gpt.ini"), "[General]\r\nVersion=0\r\n");
    const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::AllUsers);
    {
        SettingsRegistry registry(target->Open());
        registry.SelectRoot(PredefinedRoot::CurrentUser);
        ASSERT_TRUE(registry.OpenPath(kExplorer, true));
        registry.WriteDword("NoFind", 1);
    }
    WriteBytes(Path("GroupPolicy\\gpt.ini"), "[General]\r\nVersion=65536\r\n");
    try {
        target->Commit();
        ADD_FAILURE() << "OK raised a gpt.ini changed since it read it";
    } catch (const EUserTargetError& e) {
        EXPECT_NE(std::string(e.what()).find("gpt.ini\" изменила другая программа"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Text(Path("GroupPolicy\\gpt.ini")), "[General]\r\nVersion=65536\r\n");
    EXPECT_FALSE(std::filesystem::exists(Path("GroupPolicy\\User\\Registry.pol")));
}

// PowerShell 5 and Windows' profile-string functions keep a gpt.ini in UTF-16LE with its mark.
TEST_F(PolicyTarget, AUtf16GptIniIsAcceptedAndStaysUtf16) {
    FakeMachine machine(Sys());
    const std::string before(
        "\xFF\xFE[\0G\0e\0n\0e\0r\0a\0l\0]\0\r\0\n\0V\0e\0r\0s\0i\0o\0n\0=\0"
        "2\0\r\0\n\0",
        42);
    WriteBytes(Path("GroupPolicy\\gpt.ini"), before);
    const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::AllUsers);
    SetNoFind(*target);
    const std::string after = Text(Path("GroupPolicy\\gpt.ini"));
    const std::u16string expected =
        u"[General]\r\nVersion=65538\r\ngPCFunctionalityVersion=2\r\ngPCUserExtensionNames="
        u"[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{D02B1F73-3407-48AE-BA88-E8213C6761F1}]\r\n";
    ASSERT_EQ(after.size(), 2 + 2 * expected.size()) << after;
    EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(static_cast<unsigned char>(after[2 + 2 * i]) | static_cast<unsigned char>(after[3 + 2 * i])
                                                                     << 8,
                  expected[i])
            << "unit " << i;
    }
}

// A multiple local policy's OK raises only the computer half of the local computer policy's gpt.ini, so
// a user list there that the program cannot read refuses nothing; the computer policy itself, whose OK
// may raise both halves, is refused.
TEST_F(PolicyTarget, OnlyTheHalvesOkMayRaiseAreCheckedAtLoading) {
    FakeMachine machine(Sys());
    const std::string computerIni = "[General]\r\ngPCUserExtensionNames=not a list\r\nVersion=0\r\n";
    WriteBytes(Path("GroupPolicy\\gpt.ini"), computerIni);
    const std::unique_ptr<Target> nonAdmins = OpenLocalPolicy(machine, LocalPolicyKind::NonAdministrators);
    EXPECT_NO_THROW(nonAdmins->Open());
    EXPECT_EQ(nonAdmins->Close(), "");
    const std::unique_ptr<Target> allUsers = OpenLocalPolicy(machine, LocalPolicyKind::AllUsers);
    EXPECT_THROW(allUsers->Open(), EUserTargetError);
    // And the other way round: a damaged computer list in a multiple policy's own gpt.ini is never raised.
    WriteBytes(Path("GroupPolicyUsers\\S-1-5-32-545\\gpt.ini"),
               "[General]\r\ngPCMachineExtensionNames=x\r\n");
    EXPECT_NO_THROW(nonAdmins->Open());
}

// Two copies on policies that share the local computer policy's files: while one writes them, the other's
// OK waits, and writes nothing before the first has let go.
TEST_F(PolicyTarget, OkWaitsForAnotherCopyWritingTheSameFolder) {
    FakeMachine machine(Sys());
    const LocalPolicyFiles computer = LocalPolicyFilesOf(Sys(), LocalPolicyKind::AllUsers);
    const std::unique_ptr<Target> target = OpenLocalPolicy(machine, LocalPolicyKind::Administrators);
    target->Open();
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool writtenWhileHeld = true;
    std::thread otherCopy([&] {
        const PolicyFilesOwnership writing = PolicyFilesOwnership::Take(computer);
        SetEvent(taken);
        Sleep(300);
        writtenWhileHeld = std::filesystem::exists(Path("GroupPolicy\\Machine\\Registry.pol"));
    });
    WaitForSingleObject(taken, INFINITE);
    {
        SettingsRegistry registry(target->Open());
        registry.SelectRoot(PredefinedRoot::LocalMachine);
        ASSERT_TRUE(registry.OpenPath("\\SYSTEM\\CurrentControlSet\\Control", true));
        registry.WriteText("WaitToKillServiceTimeout", "5000");
    }
    target->Commit();
    otherCopy.join();
    CloseHandle(taken);
    EXPECT_FALSE(writtenWhileHeld);
    EXPECT_TRUE(std::filesystem::exists(Path("GroupPolicy\\Machine\\Registry.pol")));

    // One that does not let go within the wait is refused, naming the folder.
    std::thread holder;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(taken = CreateEventW(nullptr, TRUE, FALSE, nullptr));
    holder = std::thread([&] {
        const PolicyFilesOwnership writing = PolicyFilesOwnership::Take(computer);
        SetEvent(taken);
        WaitForSingleObject(release, INFINITE);
    });
    WaitForSingleObject(taken, INFINITE);
    try {
        PolicyFilesOwnership::Take(LocalPolicyFilesOf(Sys(), LocalPolicyKind::NonAdministrators), 100);
        ADD_FAILURE() << "the folder was taken while another copy wrote it";
    } catch (const EUserTargetError& e) {
        EXPECT_NE(std::string(e.what()).find("другая копия"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("GroupPolicy\""), std::string::npos) << e.what();
    }
    SetEvent(release);
    holder.join();
    CloseHandle(release);
    CloseHandle(taken);
}

}  // namespace
}  // namespace regtweak::test
