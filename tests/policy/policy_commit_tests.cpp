// The commit of a policy's files: which files a local policy's OK writes and in which order, what each
// failure puts back, a file changed since loading refused, and the descriptors and hidden folders a
// Windows file system keeps, over a memory file system that does what Windows does.

#include "platform/policy/policy_commit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/policy/local_policy_commit.h"

namespace regtweak::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view text) {
    return {text.begin(), text.end()};
}

// Files and folders as Windows keeps them: a replaced file keeps its descriptor (the contract of
// PolicyFileSystem::Write, which the Win32 half keeps by putting the old descriptor on the new file), a new
// file gets its folder's inherited one. Any call can be made to fail.
class MemoryFiles final : public PolicyFileSystem {
public:
    struct File {
        Bytes bytes;
        std::string descriptor;
        friend bool operator==(const File&, const File&) = default;
    };

    std::optional<Bytes> Read(const std::string& path) override {
        Fail("read " + path);
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second.bytes;
    }
    void Write(const std::string& path, std::span<const std::uint8_t> bytes) override {
        Fail("write " + path);
        if (!folders.contains(path.substr(0, path.rfind('\\')))) throw std::runtime_error("no folder");
        const auto [file, made] = files.try_emplace(path);
        if (made) file->second.descriptor = "inherited";
        file->second.bytes.assign(bytes.begin(), bytes.end());
        log.push_back("write " + path);
    }
    void Remove(const std::string& path) override {
        Fail("remove " + path);
        files.erase(path);
        log.push_back("remove " + path);
    }
    bool MakeFolder(const std::string& path, bool hidden) override {
        Fail("make " + path);
        if (!folders.insert(path).second) return false;
        if (hidden) this->hidden.insert(path);
        log.push_back("make " + path);
        return true;
    }
    void RemoveFolder(const std::string& path) override {
        Fail("unmake " + path);
        for (const auto& [file, contents] : files) {
            if (file.rfind(path + "\\", 0) == 0) throw std::runtime_error("not empty");
        }
        folders.erase(path);
        hidden.erase(path);
        log.push_back("unmake " + path);
    }
    void RemoveLeftovers(const std::string& folder) noexcept override { log.push_back("sweep " + folder); }

    std::map<std::string, File> files;
    std::set<std::string> folders{"C:\\Windows\\System32"};
    std::set<std::string> hidden;
    std::set<std::string> failing;  // "write <path>" and the like
    std::vector<std::string> log;   // what changed, in order

private:
    void Fail(const std::string& call) const {
        if (failing.contains(call)) throw std::runtime_error("refused: " + call);
    }
};

constexpr char kSys[] = "C:\\Windows\\System32";
const std::string kComputer = std::string(kSys) + "\\GroupPolicy";
const std::string kUsers = std::string(kSys) + "\\GroupPolicyUsers";
const std::string kNonAdmins = kUsers + "\\S-1-5-32-545";

// The bytes each file holds: the user half "U", the computer half "M", gpt.ini as the client wants it.
const Bytes kUserPol = B("PReg user");
const Bytes kMachinePol = B("PReg machine");

struct PlanCase {
    const char* name;
    LocalPolicyKind kind;
    bool user, machine;                 // which Registry.pol the store changed
    std::vector<std::string> expected;  // the log of the commit
};

class LocalPolicyPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(LocalPolicyPlan, WritesThePolicyFilesThenGptIniAndMakesOnlyTheirFolders) {
    const PlanCase& c = GetParam();
    MemoryFiles files;
    const LocalPolicyFiles where = LocalPolicyFilesOf(kSys, c.kind);
    const PolicyCommitRequest request =
        LocalPolicyCommit(where, {}, c.user ? std::optional(kUserPol) : std::nullopt,
                          c.machine ? std::optional(kMachinePol) : std::nullopt);
    RunCommit(PlanPolicyCommit(request), files);
    EXPECT_EQ(files.log, c.expected);
    for (const std::string& folder : {kComputer, kUsers}) {
        EXPECT_EQ(files.hidden.count(folder), files.folders.count(folder)) << folder << " is made hidden";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LocalPolicyPlan,
    ::testing::Values(
        PlanCase{"AllUsersBothHalves",
                 LocalPolicyKind::AllUsers,
                 true,
                 true,
                 {"sweep " + kComputer + "\\User", "sweep " + kComputer + "\\Machine", "sweep " + kComputer,
                  "make " + kComputer, "make " + kComputer + "\\Machine", "make " + kComputer + "\\User",
                  "write " + kComputer + "\\User\\Registry.pol",
                  "write " + kComputer + "\\Machine\\Registry.pol", "write " + kComputer + "\\gpt.ini"}},
        PlanCase{"NonAdministratorsUserHalf",
                 LocalPolicyKind::NonAdministrators,
                 true,
                 false,
                 {"sweep " + kNonAdmins + "\\User", "sweep " + kNonAdmins, "make " + kUsers,
                  "make " + kNonAdmins, "make " + kNonAdmins + "\\User",
                  "write " + kNonAdmins + "\\User\\Registry.pol", "write " + kNonAdmins + "\\gpt.ini"}},
        PlanCase{"NonAdministratorsComputerHalfGoesToTheComputerPolicy",
                 LocalPolicyKind::NonAdministrators,
                 false,
                 true,
                 {"sweep " + kComputer + "\\Machine", "sweep " + kComputer, "make " + kComputer,
                  "make " + kComputer + "\\Machine", "write " + kComputer + "\\Machine\\Registry.pol",
                  "write " + kComputer + "\\gpt.ini"}},
        PlanCase{"NothingChangedWritesNothing", LocalPolicyKind::Administrators, false, false, {}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(LocalPolicyPlan, GptIniIsRaisedFromTheBytesReadAtLoadingForEachHalfInItsFile) {
    MemoryFiles files;
    const LocalPolicyFiles where = LocalPolicyFilesOf(kSys, LocalPolicyKind::NonAdministrators);
    files.folders = {kSys, kComputer, kComputer + "\\Machine", kUsers, kNonAdmins, kNonAdmins + "\\User"};
    LoadedLocalPolicy loaded;
    loaded.userGptIni = B("[General]\r\nVersion=65536\r\n");
    loaded.machineGptIni = B("[General]\r\nVersion=7\r\n");
    files.files[where.UserGptIni()].bytes = *loaded.userGptIni;
    files.files[where.MachineGptIni()].bytes = *loaded.machineGptIni;
    RunCommit(PlanPolicyCommit(LocalPolicyCommit(where, loaded, kUserPol, kMachinePol)), files);
    const auto text = [&](const std::string& path) {
        const Bytes& bytes = files.files[path].bytes;
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text(where.UserGptIni()),
              "[General]\r\nVersion=131072\r\ngPCFunctionalityVersion=2\r\ngPCUserExtensionNames="
              "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{D02B1F73-3407-48AE-BA88-E8213C6761F1}]\r\n");
    EXPECT_EQ(text(where.MachineGptIni()),
              "[General]\r\nVersion=8\r\ngPCFunctionalityVersion=2\r\ngPCMachineExtensionNames="
              "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{D02B1F72-3407-48AE-BA88-E8213C6761F1}]\r\n");
    EXPECT_EQ(text(where.UserPol()), "PReg user");
    EXPECT_EQ(text(where.MachinePol()), "PReg machine");
}

// A local computer policy with every file in place, as loaded: the starting point of the failures.
struct Loaded {
    MemoryFiles files;
    LocalPolicyFiles where = LocalPolicyFilesOf(kSys, LocalPolicyKind::AllUsers);
    LoadedLocalPolicy loaded;

    Loaded() {
        files.folders = {kSys, kComputer, kComputer + "\\User"};  // no Machine folder yet
        loaded.userPol = B("PReg old user");
        loaded.userGptIni = B("[General]\r\nVersion=65536\r\n");
        files.files[where.UserPol()] = {*loaded.userPol, "D:(D;;FR;;;S-1-5-21-1-2-3-1001)(A;;FA;;;BA)"};
        files.files[where.UserGptIni()] = {*loaded.userGptIni, "gpt.ini's own"};
    }
    CommitPlan Plan() const {
        return PlanPolicyCommit(LocalPolicyCommit(where, loaded, kUserPol, kMachinePol));
    }
    std::map<std::string, MemoryFiles::File> Before() const { return files.files; }
};

struct FailureCase {
    const char* name;
    const char* verb;   // of the call that fails; empty: the step after the files fails
    const char* below;  // the computer policy's folder, where the call fails
    const char* said;   // in the message
};

class RollBack : public ::testing::TestWithParam<FailureCase> {};

// Whatever call fails, every file is as it was, with its descriptor, and the Machine folder the commit
// made is gone again.
TEST_P(RollBack, EveryFailurePutsBackWhatWasWrittenAndRemovesTheFoldersMade) {
    const FailureCase& c = GetParam();
    Loaded state;
    const auto before = state.Before();
    const bool stepFails = std::string_view(c.verb).empty();
    if (!stepFails) state.files.failing.insert(std::string(c.verb) + " " + kComputer + c.below);
    CommitPlan plan = state.Plan();
    bool stepRan = false;
    plan.after.push_back({"номер версии в каталоге", [&] {
                              stepRan = true;
                              if (stepFails) throw std::runtime_error("каталог недоступен");
                          }});
    try {
        RunCommit(plan, state.files);
        FAIL() << "the commit went through";
    } catch (const EUserTargetError& e) {
        EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("один файл политики не изменён"), std::string::npos) << e.what();
    }
    EXPECT_EQ(stepRan, stepFails) << "a step after the files ran before they were all written";
    EXPECT_EQ(state.files.files, before);
    EXPECT_EQ(state.files.folders, (std::set<std::string>{kSys, kComputer, kComputer + "\\User"}));
}

INSTANTIATE_TEST_SUITE_P(
    Points, RollBack,
    ::testing::Values(
        FailureCase{"MakingTheMachineFolder", "make", "\\Machine", "Не удалось создать папку"},
        FailureCase{"TheFirstPolicyFile", "write", "\\User\\Registry.pol", "Не удалось записать файл"},
        FailureCase{"TheSecondPolicyFile", "write", "\\Machine\\Registry.pol", "Machine\\Registry.pol"},
        FailureCase{"GptIni", "write", "\\gpt.ini", "gpt.ini\""},
        FailureCase{"TheStepAfterTheFiles", "", "", "Не удалось записать номер версии в каталоге"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(RollBack, AFileThatCannotBePutBackIsNamed) {
    Loaded state;
    state.files.failing = {"write " + state.where.UserGptIni(), "remove " + state.where.MachinePol()};
    try {
        RunCommit(state.Plan(), state.files);
        FAIL() << "the commit went through";
    } catch (const EUserTargetError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Не удалось вернуть прежнее содержимое файлов:\n\"" + state.where.MachinePol()),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("один файл политики не изменён"), std::string::npos) << text;
    }
    // The file the roll-back could put back is as it was.
    EXPECT_EQ(state.files.files[state.where.UserPol()].bytes, *state.loaded.userPol);
}

// Before any write every precondition is checked: each file as at loading, then the checks added.
TEST(Preconditions, AFileChangedSinceLoadingOrACheckRefusesAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::function<void(Loaded&)> change;
        const char* said;
    };
    const Case cases[] = {
        {"Registry.pol changed", [](Loaded& s) { s.files.files[s.where.UserPol()].bytes = B("PReg other"); },
         "изменила другая программа"},
        {"gpt.ini raised by another tool",
         [](Loaded& s) { s.files.files[s.where.UserGptIni()].bytes = B("[General]\r\nVersion=131072\r\n"); },
         "изменила другая программа"},
        {"a file that was not there made", [](Loaded& s) { s.files.files[s.where.MachinePol()].bytes = {}; },
         "изменила другая программа"},
        {"a file removed", [](Loaded& s) { s.files.files.erase(s.where.UserPol()); },
         "изменила другая программа"},
        {"a file that cannot be read",
         [](Loaded& s) { s.files.failing.insert("read " + s.where.UserGptIni()); },
         "Не удалось прочитать файл"},
    };
    for (const Case& c : cases) {
        Loaded state;
        c.change(state);
        const auto before = state.Before();
        try {
            RunCommit(state.Plan(), state.files);
            ADD_FAILURE() << c.name << ": the commit went through";
        } catch (const EUserTargetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_TRUE(state.files.log.empty()) << c.name;
        EXPECT_EQ(state.files.files, before) << c.name;
    }
    Loaded state;
    CommitPlan plan = state.Plan();
    plan.preconditions.emplace_back(
        [] { throw EUserTargetError("Параметр \"NoRun\" изменила другая программа."); });
    EXPECT_THROW(RunCommit(plan, state.files), EUserTargetError);
    EXPECT_TRUE(state.files.log.empty());
}

// The deny entry that exempts an account from the policy outlives OK: the file is replaced, never made anew.
TEST(Descriptors, AReplacedFileKeepsItsDescriptorAndANewOneGetsTheFolders) {
    Loaded state;
    RunCommit(state.Plan(), state.files);
    EXPECT_EQ(state.files.files[state.where.UserPol()].bytes, kUserPol);
    EXPECT_EQ(state.files.files[state.where.UserPol()].descriptor,
              "D:(D;;FR;;;S-1-5-21-1-2-3-1001)(A;;FA;;;BA)");
    EXPECT_EQ(state.files.files[state.where.UserGptIni()].descriptor, "gpt.ini's own");
    EXPECT_EQ(state.files.files[state.where.MachinePol()].descriptor, "inherited");
}

TEST(Plan, AGptIniThatCannotBeRaisedRefusesBeforeAnythingIsRead) {
    LoadedLocalPolicy loaded;
    loaded.userGptIni = B("[General\r\n");
    const LocalPolicyFiles where = LocalPolicyFilesOf(kSys, LocalPolicyKind::AllUsers);
    try {
        PlanPolicyCommit(LocalPolicyCommit(where, loaded, kUserPol, std::nullopt));
        FAIL() << "a damaged gpt.ini was planned";
    } catch (const EUserTargetError& e) {
        EXPECT_NE(std::string(e.what()).find(where.UserGptIni()), std::string::npos) << e.what();
    }
    // A half nobody raises leaves gpt.ini out of the plan, damaged or not.
    EXPECT_NO_THROW(PlanPolicyCommit(LocalPolicyCommit(where, loaded, std::nullopt, std::nullopt)));
}

}  // namespace
}  // namespace regtweak::testing
