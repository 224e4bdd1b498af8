#include "settings/apply_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine_fixture.h"

namespace regtweak {
namespace {

using testing::Create;
using testing::Engine;
using testing::Open;
using testing::StorePath;
using testing::User;
using testing::Users;

std::optional<std::uint32_t> DwordOf(const std::optional<StoredValue>& v) {
    if (!v || v->type != kRegDword || v->data.size() != 4) return std::nullopt;
    return v->data[0] | v->data[1] << 8 | v->data[2] << 16 | static_cast<std::uint32_t>(v->data[3]) << 24;
}

// REG_SZ exactly as Windows stores it: UTF-16LE with its terminator.
bool IsSz(const std::optional<StoredValue>& v, std::string_view text) {
    return v && v->type == kRegSz && v->data == SzData(text);
}

std::vector<std::string> ValueNames(const Engine& e, KeyId key) {
    std::vector<std::string> names;
    for (const StoredValue& v : e.store.Values(StorePath(key))) names.push_back(v.name);
    return names;
}

// A window state in, what OK leaves in the registry out (or the message it stops with).
struct ApplyCase {
    std::string_view name;
    std::function<void(Engine&)> arrange;
    std::string_view error;  // "" when every write succeeds
    std::function<void(const Engine&)> check;
};

class ApplyTable : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTable, StoresWhatTheWindowShows) {
    Engine e;
    GetParam().arrange(e);
    EXPECT_EQ(e.ApplyError(), GetParam().error);
    GetParam().check(e);
}

void SetAllFlags(Engine& e, bool on) {
    for (const Setting& s : kCatalogue)
        if (s.kind == Kind::Flag) e.form.Set(s, on);
}

const ApplyCase kApplyCases[] = {
    {"EveryFlagSet", [](Engine& e) { SetAllFlags(e, true); }, "",
     [](const Engine& e) {
         for (const Setting& s : kCatalogue) {
             if (s.kind == Kind::Flag) {
                 EXPECT_EQ(DwordOf(e.Get(s)), 1u) << s.value;
             }
         }
     }},
    {"EveryFlagClearedKeepsOtherValues",
     [](Engine& e) {
         for (const Setting& s : kCatalogue) {
             if (s.kind == Kind::Flag) e.Dword(s, 1);
         }
         e.Sz(KeyId::ExplorerPolicyKey, "Unrelated", "x");
         e.Sz(KeyId::SystemPolicyKey, "Unrelated", "y");
     },
     "",
     [](const Engine& e) {
         for (const Setting& s : kCatalogue) {
             if (s.kind == Kind::Flag) {
                 EXPECT_FALSE(e.Get(s)) << s.value;
             }
         }
         EXPECT_TRUE(IsSz(e.Get(KeyId::ExplorerPolicyKey, "Unrelated"), "x"));
         EXPECT_TRUE(IsSz(e.Get(KeyId::SystemPolicyKey, "Unrelated"), "y"));
     }},
    {"NoNetSetupInNetworkPolicyKey", [](Engine& e) { e.form.Set(List::User, 25); }, "",
     [](const Engine& e) { EXPECT_EQ(DwordOf(e.Get(KeyId::NetworkPolicyKey, "NoNetSetup")), 1u); }},

    {"DriveLettersAC",
     [](Engine& e) {
         e.form.Set(List::User, 3);
         e.form.Text(Box::DriveLetters) = "CA";
     },
     "", [](const Engine& e) { EXPECT_EQ(DwordOf(e.Get(User(3))), 5u); }},
    {"DriveLettersEmptyStoresZero", [](Engine& e) { e.form.Set(List::User, 3); }, "",
     [](const Engine& e) { EXPECT_EQ(DwordOf(e.Get(User(3))), 0u); }},
    {"DriveMaskClearedIgnoresTheBox",
     [](Engine& e) {
         e.Dword(User(3), 5);
         e.form.Text(Box::DriveLetters) = "a1";
     },
     "", [](const Engine& e) { EXPECT_FALSE(e.Get(User(3))); }},

    {"ProgramsTwelveNamedOneToTwelve",
     [](Engine& e) {
         e.form.Set(List::User, 15);
         for (int i = 1; i <= 12; ++i) e.form.state.programs.push_back("C:\\p" + std::to_string(i) + ".exe");
     },
     "",
     [](const Engine& e) {
         EXPECT_EQ(DwordOf(e.Get(User(15))), 1u);
         const auto values = e.store.Values(StorePath(KeyId::RestrictRunKey));
         ASSERT_EQ(values.size(), 12u);
         for (std::size_t i = 0; i < values.size(); ++i) {
             EXPECT_EQ(values[i].name, std::to_string(i + 1));
             EXPECT_TRUE(IsSz(values[i], "C:\\p" + std::to_string(i + 1) + ".exe")) << values[i].name;
         }
     }},
    {"ProgramsShortenedThreeToOne",
     [](Engine& e) {
         e.Dword(User(15), 1);
         for (const char* name : {"1", "2", "3", "01", "other"}) e.Sz(KeyId::RestrictRunKey, name, "old.exe");
         e.form.Set(List::User, 15);
         e.form.state.programs = {"D:\\Программы\\new.exe"};
     },
     "",
     [](const Engine& e) {
         EXPECT_EQ(ValueNames(e, KeyId::RestrictRunKey), std::vector<std::string>{"1"});
         EXPECT_TRUE(IsSz(e.Get(KeyId::RestrictRunKey, "1"), "D:\\Программы\\new.exe"));
     }},
    {"ProgramsOverEntriesInAnotherOrderEnumerateInListOrder",
     [](Engine& e) {
         for (const char* name : {"2", "1"}) e.Sz(KeyId::RestrictRunKey, name, "old.exe");
         e.form.Set(List::User, 15);
         e.form.state.programs = {"a.exe", "b.exe"};
     },
     "",
     [](const Engine& e) {
         EXPECT_EQ(ValueNames(e, KeyId::RestrictRunKey), (std::vector<std::string>{"1", "2"}));
     }},
    {"ProgramsEmptied",
     [](Engine& e) {
         e.Sz(KeyId::RestrictRunKey, "1", "old.exe");
         e.form.Set(List::User, 15);
     },
     "",
     [](const Engine& e) {
         EXPECT_EQ(DwordOf(e.Get(User(15))), 1u);
         EXPECT_TRUE(e.store.KeyExists(StorePath(KeyId::RestrictRunKey)));
         EXPECT_TRUE(ValueNames(e, KeyId::RestrictRunKey).empty());
     }},
    {"ProgramsClearedRemovesTheKeyWithSubkeys",
     [](Engine& e) {
         e.Dword(User(15), 1);
         e.Sz(KeyId::RestrictRunKey, "1", "a.exe");
         e.store.PutValue(StorePath(KeyId::RestrictRunKey) + "\\Sub\\Deeper", "v", kRegSz, SzData("x"));
         e.store.PutKey(StorePath(KeyId::RestrictRunKey) + "\\Other");
         e.form.state.programs = {"ignored.exe"};
     },
     "",
     [](const Engine& e) {
         EXPECT_FALSE(e.Get(User(15)));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::RestrictRunKey)));
         EXPECT_TRUE(e.store.KeyExists(StorePath(KeyId::ExplorerPolicyKey)));
     }},
    {"ProgramsKeyDeniedStopsWithoutWritingEntriesElsewhere",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::RestrictRunKey));
         e.store.DenyAccess(StorePath(KeyId::RestrictRunKey));
         e.form.Set(List::User, 15);
         e.form.Set(List::User, 16);
         e.form.state.programs = {"a.exe"};
     },
     "Failed to set data for 'RestrictRun'",
     [](const Engine& e) {
         EXPECT_EQ(DwordOf(e.Get(User(15))), 1u);
         EXPECT_FALSE(e.Get(KeyId::ExplorerPolicyKey, "1"));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::SystemPolicyKey)));
     }},

    {"MenuDelayText",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::DesktopKey));
         e.form.Set(List::User, 24);
         e.form.Text(Box::MenuDelay) = "200";
     },
     "",
     [](const Engine& e) {
         EXPECT_TRUE(IsSz(e.Get(User(24)), "200"));
         for (const std::string& line : e.store.Snapshot()) {
             if (line.find("[MenuShowDelay]") != std::string::npos) {
                 EXPECT_EQ(line.rfind(StorePath(KeyId::DesktopKey) + " : ", 0), 0u) << line;
             }
         }
     }},
    {"MenuDelayEmptyBoxStoresEmptyText",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::DesktopKey));
         e.form.Set(List::User, 24);
     },
     "", [](const Engine& e) { EXPECT_TRUE(IsSz(e.Get(User(24)), "")); }},
    {"MenuDelayCleared", [](Engine& e) { e.Sz(User(24), "400"); }, "",
     [](const Engine& e) { EXPECT_FALSE(e.Get(User(24))); }},
    {"ServiceTimeoutEmptyBoxCreatesControlKey", [](Engine& e) { e.form.Set(List::Users, 0); }, "",
     [](const Engine& e) { EXPECT_TRUE(IsSz(e.Get(Users(0)), "")); }},
    {"ServiceTimeoutCleared", [](Engine& e) { e.Sz(Users(0), "20000"); }, "",
     [](const Engine& e) { EXPECT_FALSE(e.Get(Users(0))); }},
    {"MinAnimateSetStoresZero",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::WindowMetricsKey));
         e.form.Set(List::User, 28);
     },
     "", [](const Engine& e) { EXPECT_TRUE(IsSz(e.Get(User(28)), "0")); }},
    {"MinAnimateCleared", [](Engine& e) { e.Sz(User(28), "1"); }, "",
     [](const Engine& e) { EXPECT_FALSE(e.Get(User(28))); }},

    // DesktopKey and WindowMetricsKey are never created: a set mark stops the write, a clear one is
    // skipped, and nothing lands in the key left current before them.
    {"DesktopKeyMissingMarkSetStops",
     [](Engine& e) {
         e.Sz(KeyId::SystemPolicyKey, "MenuShowDelay", "keep");
         e.form.Set(List::User, 23);
         e.form.Set(List::User, 24);
         e.form.Set(List::User, 25);
         e.form.Set(List::Users, 0);
     },
     "Failed to set data for 'MenuShowDelay'",
     [](const Engine& e) {
         EXPECT_EQ(DwordOf(e.Get(User(23))), 1u);
         EXPECT_TRUE(IsSz(e.Get(KeyId::SystemPolicyKey, "MenuShowDelay"), "keep"));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::DesktopKey)));
         EXPECT_FALSE(e.Get(User(25)));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::ControlKey)));
     }},
    {"DesktopKeyMissingMarkClearGoesOn",
     [](Engine& e) {
         e.Sz(KeyId::SystemPolicyKey, "MenuShowDelay", "keep");
         e.form.Set(List::User, 25);
         e.form.Set(List::Users, 0);
     },
     "",
     [](const Engine& e) {
         EXPECT_TRUE(IsSz(e.Get(KeyId::SystemPolicyKey, "MenuShowDelay"), "keep"));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::DesktopKey)));
         EXPECT_EQ(DwordOf(e.Get(User(25))), 1u);
         EXPECT_TRUE(IsSz(e.Get(Users(0)), ""));
     }},
    {"WindowMetricsKeyMissingMarkSetStops",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::DesktopKey));
         e.Sz(KeyId::SystemPolicyKey, "MinAnimate", "keep");
         e.form.Set(List::User, 27);
         e.form.Set(List::User, 28);
         e.form.Set(List::Users, 0);
     },
     "Failed to set data for 'MinAnimate'",
     [](const Engine& e) {
         EXPECT_EQ(DwordOf(e.Get(User(27))), 1u);
         EXPECT_TRUE(IsSz(e.Get(KeyId::SystemPolicyKey, "MinAnimate"), "keep"));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::WindowMetricsKey)));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::ControlKey)));
     }},
    {"WindowMetricsKeyMissingMarkClearGoesOn",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::DesktopKey));
         e.Sz(KeyId::SystemPolicyKey, "MinAnimate", "keep");
         e.form.Set(List::Users, 0);
         e.form.Text(Box::ServiceTimeout) = "20000";
     },
     "",
     [](const Engine& e) {
         EXPECT_TRUE(IsSz(e.Get(KeyId::SystemPolicyKey, "MinAnimate"), "keep"));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::WindowMetricsKey)));
         EXPECT_TRUE(IsSz(e.Get(Users(0)), "20000"));
     }},
    {"SystemKeyDeniedMarkSetStops",
     [](Engine& e) {
         e.store.PutKey(StorePath(KeyId::SystemPolicyKey));
         e.store.DenyAccess(StorePath(KeyId::SystemPolicyKey));
         e.form.Set(List::User, 16);
     },
     "Failed to set data for 'NoDispCPL'",
     [](const Engine& e) {
         EXPECT_FALSE(e.Get(KeyId::ExplorerPolicyKey, "NoDispCPL"));
         EXPECT_FALSE(e.store.KeyExists(StorePath(KeyId::NetworkPolicyKey)));
     }},
};

INSTANTIATE_TEST_SUITE_P(Window, ApplyTable, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplySettings, OpensExactlyTheApplyingSequence) {
    Engine e;
    e.form.Set(List::User, 15);
    e.store.SetCallLogging(true);
    e.Apply();

    EXPECT_EQ(
        testing::KeyOpenings(e.store),
        (std::vector<std::string>{
            Create(KeyId::ExplorerPolicyKey), Create(KeyId::RestrictRunKey), Create(KeyId::SystemPolicyKey),
            Create(KeyId::NetworkPolicyKey), Create(KeyId::ExplorerPolicyKey), Create(KeyId::SystemPolicyKey),
            Open(KeyId::DesktopKey), Create(KeyId::NetworkPolicyKey), Create(KeyId::ExplorerPolicyKey),
            Create(KeyId::SystemPolicyKey), Open(KeyId::WindowMetricsKey), Create(KeyId::ControlKey)}));
}

// Every setting set over an older value of each: OK stores a new value for each one.
void PutOld(Engine& e, const Setting& s) {
    switch (s.kind) {
        case Kind::Flag:
        case Kind::DriveMask:
            e.Dword(s, 7);
            break;
        case Kind::ProgramList:
            e.Dword(s, 7);
            e.Sz(KeyId::RestrictRunKey, "1", "old.exe");
            break;
        case Kind::TextValue:
        case Kind::TextFlag:
            e.Sz(s, "old");
            break;
    }
}

void PutNew(Engine& e, const Setting& s) {
    switch (s.kind) {
        case Kind::Flag:
        case Kind::ProgramList:
            e.Dword(s, 1);
            if (s.kind == Kind::ProgramList) e.Sz(KeyId::RestrictRunKey, "1", "new.exe");
            break;
        case Kind::DriveMask:
            e.Dword(s, 5);
            break;
        case Kind::TextValue:
            e.Sz(s, "new");
            break;
        case Kind::TextFlag:
            e.Sz(s, kTextFlagOn);
            break;
    }
}

// The registry as OK leaves it when it stops at stopAt: the settings before it new, the rest old.
void ArrangeEverySettingChanged(Engine& e, std::size_t stopAt) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        PutOld(e, kCatalogue[i]);
        if (i < stopAt) PutNew(e, kCatalogue[i]);
    }
    e.form.SetAll();
    e.form.Text(Box::DriveLetters) = "AC";
    e.form.Text(Box::MenuDelay) = e.form.Text(Box::ServiceTimeout) = "new";
    e.form.state.programs = {"new.exe"};
}

class WriteFailsAt : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WriteFailsAt, EverythingBeforeIsWrittenAndEverythingAfterUntouched) {
    const Setting& failing = kCatalogue[GetParam()];
    Engine e;
    ArrangeEverySettingChanged(e, 0);
    e.store.SetFaultHook([&](const StoreCallInfo& call) {
        const bool hit = call.call == StoreCall::SetValue && call.name == failing.value &&
                         call.path == StorePath(failing.key);
        return hit ? kAccessDenied : kSuccess;
    });
    EXPECT_EQ(e.ApplyError(), "Failed to set data for '" + std::string(failing.value) + "'");

    Engine expected;
    ArrangeEverySettingChanged(expected, GetParam());
    EXPECT_EQ(e.store.Snapshot(), expected.store.Snapshot());
}

INSTANTIATE_TEST_SUITE_P(EverySetting, WriteFailsAt, ::testing::Range<std::size_t>(0, kCatalogue.size()),
                         [](const auto& info) { return std::string(kCatalogue[info.param].value); });

TEST(ApplySettings, ANonLetterAmongTheDriveLettersStopsAtThatSetting) {
    Engine e;
    ArrangeEverySettingChanged(e, 0);
    e.form.Text(Box::DriveLetters) = "Aa";
    EXPECT_EQ(e.ApplyError(), "Range check error");

    Engine expected;
    ArrangeEverySettingChanged(expected, 3);
    EXPECT_EQ(e.store.Snapshot(), expected.store.Snapshot());
}

TEST(ApplySettings, OkWithNothingChangedShowsTheSameState) {
    Engine e;
    e.store.PutKey(StorePath(KeyId::SystemPolicyKey));  // the one key OK would add
    e.Dword(User(0), 1);
    e.Dword(User(3), 0);
    e.Dword(User(15), 1);
    e.Sz(KeyId::RestrictRunKey, "1", "C:\\a.exe");
    e.Sz(KeyId::RestrictRunKey, "2", "");
    e.Sz(User(24), "");
    e.Sz(User(28), "0");
    e.Sz(Users(0), "20000");
    e.Load();
    const FormState shown = e.form.state;
    const auto stored = e.store.Snapshot();

    e.Apply();
    e.Load();
    EXPECT_EQ(e.form.state, shown);
    EXPECT_EQ(e.store.Snapshot(), stored);
}

// A write that states some settings changes those and nothing else: every other value stays as it is,
// the machine-wide one included, and no key of a setting it does not state is made.
TEST(ApplySettings, AWriteOfSomeSettingsTouchesNothingElse) {
    auto arrange = [](Engine& engine) {
        engine.Dword(User(0), 1);     // NoClose
        engine.Dword(User(3), 5);     // NoDrives: A and C
        engine.Sz(User(24), "300");   // MenuShowDelay
        engine.Sz(User(28), "0");     // MinAnimate
        engine.Sz(Users(0), "5000");  // WaitToKillServiceTimeout
    };
    Engine e;
    arrange(e);
    // The form says nothing is on but NoRun; only NoRun is stated.
    e.form.SetChecked(List::User, 9, true);
    StatedSettings stated{};
    stated[CatalogueIndexOf(List::User, 9)] = true;
    e.store.SetCallLogging(true);
    SettingsRegistry registry(e.store);
    const std::vector<ChosenSetting> written = ApplySettings(e.form, registry, stated);

    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].setting, &User(9));
    Engine expected;
    arrange(expected);
    expected.Dword(User(9), 1);
    EXPECT_EQ(e.store.Snapshot(), expected.store.Snapshot());
    for (const std::string& opening : testing::KeyOpenings(e.store)) {
        if (opening.rfind("create ", 0) == 0) {
            EXPECT_EQ(opening, Create(KeyId::ExplorerPolicyKey));
        }
    }
}

}  // namespace
}  // namespace regtweak
