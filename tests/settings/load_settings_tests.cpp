#include "settings/load_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace regtweak {
namespace {

using testing::Clear;
using testing::Create;
using testing::Engine;
using testing::Open;
using testing::Set;
using testing::StorePath;
using testing::Text;
using testing::User;
using testing::Users;

constexpr std::string_view kAllLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A registry state in, and what loading changes in the window; a setting the expectation does not
// touch must keep what the window showed before.
struct LoadCase {
    std::string_view name;
    std::function<void(Engine&)> arrange;
    std::function<void(FormState&)> expect;
};

// The window before loading: as at start-up, or with every mark set and every box filled, so that a
// mark or box that must be kept shows both ways.
enum class Before { StartUp, AllSet };

class LoadTable : public ::testing::TestWithParam<std::tuple<LoadCase, Before>> {};

TEST_P(LoadTable, ShowsTheRegistry) {
    const auto& [c, before] = GetParam();
    Engine e;
    if (before == Before::AllSet) {
        e.form.SetAll();
        e.form.Text(Box::DriveLetters) = "QR";
        e.form.Text(Box::ServiceTimeout) = "old timeout";
        e.form.Text(Box::MenuDelay) = "old delay";
        e.form.state.programs = {"left over"};
    }
    c.arrange(e);
    FormState expected = e.form.state;
    expected.programs.clear();
    // A text setting without a value shows cleared; the rows that store one say what it shows instead.
    for (const Setting& s : {User(24), User(28), Users(0)}) Clear(expected, s);
    c.expect(expected);

    e.Load();
    EXPECT_EQ(e.form.state, expected);
    EXPECT_EQ(e.form.caption, "Для пользователя \"tester\"");
}

void Nothing(FormState&) {}

void PutPrograms(Engine& e, const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
    e.Dword(User(15), 1);
    for (const auto& [name, path] : entries) e.Sz(KeyId::RestrictRunKey, name, path);
}

const LoadCase kLoadCases[] = {
    {"EmptyRegistry", [](Engine&) {}, Nothing},
    {"EveryFlagOne",
     [](Engine& e) {
         for (const Setting& s : kCatalogue)
             if (s.kind == Kind::Flag) e.Dword(s, 1);
     },
     [](FormState& f) {
         for (const Setting& s : kCatalogue)
             if (s.kind == Kind::Flag) Set(f, s);
     }},
    {"EveryFlagZero",
     [](Engine& e) {
         for (const Setting& s : kCatalogue)
             if (s.kind == Kind::Flag) e.Dword(s, 0);
     },
     [](FormState& f) {
         for (const Setting& s : kCatalogue)
             if (s.kind == Kind::Flag) Clear(f, s);
     }},
    {"FlagTwoClears", [](Engine& e) { e.Dword(User(17), 2); },
     [](FormState& f) { Clear(f, List::User, 17); }},
    {"FlagAsTextOneIsKept", [](Engine& e) { e.Sz(User(0), "1"); }, Nothing},
    {"FlagLongerThanFourBytesIsKept",
     [](Engine& e) {
         e.store.PutValue(StorePath(KeyId::SystemPolicyKey), "NoDispCPL", kRegDword,
                          {1, 0, 0, 0, 0, 0, 0, 0});
     },
     Nothing},
    {"FlagAsBinaryIsKept",
     [](Engine& e) {
         e.store.PutValue(StorePath(KeyId::ExplorerPolicyKey), "NoRun", kRegBinary, {1, 0, 0, 0});
     },
     Nothing},

    {"NoDrivesZero", [](Engine& e) { e.Dword(User(3), 0); },
     [](FormState& f) {
         Set(f, List::User, 3);
         Text(f, Box::DriveLetters) = "";
     }},
    {"NoDrivesFive", [](Engine& e) { e.Dword(User(3), 5); },
     [](FormState& f) {
         Set(f, List::User, 3);
         Text(f, Box::DriveLetters) = "AC";
     }},
    {"NoDrivesAllBits", [](Engine& e) { e.Dword(User(3), 0xFFFFFFFFu); },
     [](FormState& f) {
         Set(f, List::User, 3);
         Text(f, Box::DriveLetters) = kAllLetters;
     }},
    {"NoDrivesAsTextIsKept", [](Engine& e) { e.Sz(User(3), "5"); }, Nothing},

    {"ProgramsInEnumerationOrder",
     [](Engine& e) {
         PutPrograms(e, {{"2", "C:\\b.exe"}, {"1", "D:\\Программы\\a.exe"}, {"x", ""}});
     },
     [](FormState& f) {
         Set(f, List::User, 15);
         f.programs = {"C:\\b.exe", "D:\\Программы\\a.exe", ""};
     }},
    {"ProgramsSkipAnEntryThatIsNotText",
     [](Engine& e) {
         PutPrograms(e, {{"1", "a.exe"}});
         e.Dword(KeyId::RestrictRunKey, "2", 7);
         e.Sz(KeyId::RestrictRunKey, "3", "c.exe");
         e.store.PutValue(StorePath(KeyId::RestrictRunKey), "4", kRegExpandSz, SzData("%SystemRoot%\\d.exe"));
     },
     [](FormState& f) {
         Set(f, List::User, 15);
         f.programs = {"a.exe", "c.exe", "%SystemRoot%\\d.exe"};
     }},
    {"ProgramsSwitchZero",
     [](Engine& e) {
         PutPrograms(e, {{"1", "a.exe"}});
         e.Dword(User(15), 0);
     },
     [](FormState& f) { Clear(f, List::User, 15); }},
    {"ProgramsKeyMissing", [](Engine& e) { e.Dword(User(15), 1); },
     [](FormState& f) { Set(f, List::User, 15); }},
    {"ProgramsKeyDenied",
     [](Engine& e) {
         PutPrograms(e, {{"1", "a.exe"}});
         e.store.DenyAccess(StorePath(KeyId::RestrictRunKey));
     },
     [](FormState& f) { Set(f, List::User, 15); }},
    {"ProgramsSwitchAsTextIsKept",
     [](Engine& e) {
         PutPrograms(e, {{"1", "a.exe"}});
         e.Sz(User(15), "1");
     },
     Nothing},

    {"MenuDelayText", [](Engine& e) { e.Sz(User(24), "400"); },
     [](FormState& f) {
         Set(f, List::User, 24);
         Text(f, Box::MenuDelay) = "400";
     }},
    {"MenuDelayEmptyText", [](Engine& e) { e.Sz(User(24), ""); },
     [](FormState& f) {
         Set(f, List::User, 24);
         Text(f, Box::MenuDelay) = "";
     }},
    {"MenuDelayDwordSetsTheMarkOnly", [](Engine& e) { e.Dword(User(24), 400); },
     [](FormState& f) { Set(f, List::User, 24); }},
    {"MenuDelayMissing", [](Engine& e) { e.store.PutKey(StorePath(KeyId::DesktopKey)); },
     [](FormState& f) { Clear(f, List::User, 24); }},
    {"ServiceTimeoutText", [](Engine& e) { e.Sz(Users(0), "20000"); },
     [](FormState& f) {
         Set(f, List::Users, 0);
         Text(f, Box::ServiceTimeout) = "20000";
     }},
    {"ServiceTimeoutMissing", [](Engine& e) { e.store.PutKey(StorePath(KeyId::ControlKey)); },
     [](FormState& f) { Clear(f, List::Users, 0); }},

    {"MinAnimateZeroSets", [](Engine& e) { e.Sz(User(28), "0"); },
     [](FormState& f) { Set(f, List::User, 28); }},
    {"MinAnimateOneClears", [](Engine& e) { e.Sz(User(28), "1"); },
     [](FormState& f) { Clear(f, List::User, 28); }},
    {"MinAnimateBlankZeroClears", [](Engine& e) { e.Sz(User(28), " 0"); },
     [](FormState& f) { Clear(f, List::User, 28); }},
    {"MinAnimateZeroZeroClears", [](Engine& e) { e.Sz(User(28), "00"); },
     [](FormState& f) { Clear(f, List::User, 28); }},
    {"MinAnimateMissingClears", [](Engine& e) { e.store.PutKey(StorePath(KeyId::WindowMetricsKey)); },
     [](FormState& f) { Clear(f, List::User, 28); }},
    {"MinAnimateDwordIsKept",
     [](Engine& e) {
         e.Dword(User(28), 0);
         e.form.Set(List::User, 28);
     },
     [](FormState& f) { Set(f, List::User, 28); }},

    // A key that cannot be opened: its settings read as absent, whatever the key left current holds.
    {"SystemKeyMissingReadsNothingFromTheKeyBefore",
     [](Engine& e) {
         PutPrograms(e, {{"1", "a.exe"}});
         e.Dword(KeyId::RestrictRunKey, "NoDispCPL", 1);  // current when SystemPolicyKey first fails
         e.Dword(KeyId::ExplorerPolicyKey, "NoDispAppearancePage", 0);
         e.Dword(KeyId::ExplorerPolicyKey, "NoSecCPL", 0);
         e.Dword(KeyId::NetworkPolicyKey, "NoDispCPL", 0);
     },
     [](FormState& f) {
         Set(f, List::User, 15);
         f.programs = {"a.exe"};
     }},
    {"SystemKeyDenied",
     [](Engine& e) {
         e.Dword(User(16), 0);
         e.Dword(User(27), 1);
         e.store.DenyAccess(StorePath(KeyId::SystemPolicyKey));
     },
     Nothing},
    {"NetworkKeyDenied",
     [](Engine& e) {
         e.Dword(User(17), 0);
         e.Dword(User(25), 0);
         e.Dword(KeyId::SystemPolicyKey, "NoNetSetup", 1);
         e.store.DenyAccess(StorePath(KeyId::NetworkPolicyKey));
     },
     Nothing},
    {"NetworkKeyFailingItsSecondOpenReadsNothingFromDesktopKey",
     [](Engine& e) {
         e.Dword(User(25), 0);
         e.Dword(KeyId::DesktopKey, "NoNetSetup", 1);
         e.store.SetFaultHook([](const StoreCallInfo& call) {
             const bool hit =
                 call.call == StoreCall::OpenKey && call.path == StorePath(KeyId::NetworkPolicyKey);
             return hit ? kAccessDenied : kSuccess;
         });
     },
     Nothing},
    {"ExplorerKeyDenied",
     [](Engine& e) {
         e.Dword(User(0), 0);
         e.Dword(User(3), 5);
         e.Dword(User(15), 0);
         e.store.DenyAccess(StorePath(KeyId::ExplorerPolicyKey));
     },
     Nothing},
    {"DesktopKeyMissingClearsMenuDelay",
     [](Engine& e) { e.Sz(KeyId::SystemPolicyKey, "MenuShowDelay", "400"); },
     [](FormState& f) { Clear(f, List::User, 24); }},
    {"DesktopKeyDeniedClearsMenuDelay",
     [](Engine& e) {
         e.Sz(User(24), "400");
         e.store.DenyAccess(StorePath(KeyId::DesktopKey));
     },
     [](FormState& f) { Clear(f, List::User, 24); }},
    {"WindowMetricsKeyMissingClearsMinAnimate",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::DesktopKey));
         e.Sz(KeyId::SystemPolicyKey, "MinAnimate", "0");
     },
     [](FormState& f) {
         Clear(f, List::User, 24);
         Clear(f, List::User, 28);
     }},
    {"WindowMetricsKeyDeniedClearsMinAnimate",
     [](Engine& e) {
         e.Sz(User(28), "0");
         e.Sz(KeyId::DesktopKey, "MinAnimate", "0");
         e.store.DenyAccess(StorePath(KeyId::WindowMetricsKey));
     },
     [](FormState& f) {
         Clear(f, List::User, 24);
         Clear(f, List::User, 28);
     }},
    {"ControlKeyDeniedClearsServiceTimeout",
     [](Engine& e) {
         e.Sz(Users(0), "20000");
         e.store.DenyAccess(StorePath(KeyId::ControlKey));
     },
     [](FormState& f) { Clear(f, List::Users, 0); }},
};

INSTANTIATE_TEST_SUITE_P(Registry, LoadTable,
                         ::testing::Combine(::testing::ValuesIn(kLoadCases),
                                            ::testing::Values(Before::StartUp, Before::AllSet)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Before::StartUp ? "_FromStartUp"
                                                                                : "_FromAllSet");
                         });

TEST(LoadSettings, OpensExactlyTheLoadingSequenceAndCreatesOnlyItsTwoKeys) {
    Engine e;
    e.store.SetCallLogging(true);
    SettingsRegistry registry = e.Load();

    EXPECT_EQ(
        testing::KeyOpenings(e.store),
        (std::vector<std::string>{
            Create(KeyId::ExplorerPolicyKey), Open(KeyId::SystemPolicyKey), Create(KeyId::NetworkPolicyKey),
            Create(KeyId::ExplorerPolicyKey), Open(KeyId::SystemPolicyKey), Open(KeyId::DesktopKey),
            Open(KeyId::NetworkPolicyKey), Create(KeyId::ExplorerPolicyKey), Open(KeyId::SystemPolicyKey),
            Open(KeyId::WindowMetricsKey), Open(KeyId::ControlKey)}));

    EXPECT_TRUE(e.store.KeyExists(StorePath(KeyId::ExplorerPolicyKey)));
    EXPECT_TRUE(e.store.KeyExists(StorePath(KeyId::NetworkPolicyKey)));
    for (KeyId absent : {KeyId::RestrictRunKey, KeyId::SystemPolicyKey, KeyId::DesktopKey,
                         KeyId::WindowMetricsKey, KeyId::ControlKey}) {
        EXPECT_FALSE(e.store.KeyExists(StorePath(absent))) << StorePath(absent);
    }
    for (const std::string& line : e.store.Snapshot())
        EXPECT_EQ(line.find(" : ["), std::string::npos) << line;

    EXPECT_EQ(registry.Root(), PredefinedRoot::LocalMachine);
    EXPECT_FALSE(registry.HasCurrentKey());
}

TEST(LoadSettings, LeavesTheRegistryInControlKeyForTheWriter) {
    Engine e;
    e.store.PutKey(StorePath(KeyId::ControlKey));
    SettingsRegistry registry = e.Load();
    EXPECT_EQ(registry.Root(), PredefinedRoot::LocalMachine);
    EXPECT_EQ(registry.CurrentPath(), KeyPathOf(KeyId::ControlKey).path.substr(1));
}

TEST(LoadSettings, PutsTheUserNameInTheCaption) {
    Engine e;
    e.userName = "Иван Петров";
    e.Load();
    EXPECT_EQ(e.form.caption, "Для пользователя \"Иван Петров\"");
}

TEST(LoadSettings, ASecondLoadDoesNotDoubleTheList) {
    Engine e;
    PutPrograms(e, {{"1", "a.exe"}, {"2", "b.exe"}});
    e.Load();
    e.Load();
    EXPECT_EQ(e.form.state.programs, (std::vector<std::string>{"a.exe", "b.exe"}));
}

TEST(LoadSettings, AFailingSettingKeepsWhatItDidAndLoadingGoesOn) {
    Engine e;
    PutPrograms(e, {{"1", "a.exe"}, {"2", "b.exe"}, {"3", "c.exe"}});
    e.Dword(User(16), 1);
    e.form.programCapacity = 1;
    e.Load();
    EXPECT_TRUE(e.form.IsChecked(List::User, 15));
    EXPECT_EQ(e.form.state.programs, std::vector<std::string>{"a.exe"});
    EXPECT_TRUE(e.form.IsChecked(List::User, 16));
}

TEST(LoadSettings, DecodingReplacesTheFoundLettersAndShowsThemOnce) {
    Engine e;
    e.driveLetters = "XY";
    e.Dword(User(3), 5);
    e.Load();
    EXPECT_EQ(e.driveLetters, "CA");
    EXPECT_EQ(e.form.driveLetterWrites, 1);
}

}  // namespace
}  // namespace regtweak
