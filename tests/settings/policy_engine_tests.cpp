// Loading and OK on a local policy: the same LoadSettings and ApplySettings as on a registry, over a
// policy store of the program's own values. The entries expected are typed out here, key by key, in the
// order the Group Policy export writes them.

#include <gtest/gtest.h>

#include <string>

#include "fake_form.h"
#include "platform/errors.h"
#include "platform/policy/policy_store.h"
#include "settings/apply_settings.h"
#include "settings/check_mark.h"
#include "settings/export_plan.h"
#include "settings/form_state.h"
#include "settings/load_settings.h"
#include "settings/pol_export.h"
#include "settings/policy_marks.h"
#include "settings/policy_values.h"
#include "settings/read_settings.h"
#include "settings/write_settings.h"
#include "tests/support/memory_policy_target.h"
#include "tests/support/policy_bytes.h"

namespace regtweak::testing {
namespace {

constexpr std::uint32_t kSz = 1, kDword = 4;

const std::u16string kExplorer = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const std::u16string kList = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun";
const std::u16string kSystem = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const std::u16string kNetwork = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network";
const std::u16string kControl = u"SYSTEM\\CurrentControlSet\\Control";

// Other programs' entries, each with bytes the program's own writer would not make, so a copy shows.
const PolEntry kOtherTemplate{u"Software\\Policies\\Microsoft\\Windows\\Explorer", u"NoNewAppAlert", kDword,
                              Dword(1)};
const PolEntry kOtherInOurKey{kExplorer, u"NoDriveTypeAutoRun", kDword, Bytes{0xFF, 0, 0, 0, 0, 0}};
const PolEntry kOtherOutside{u"Control Panel\\Desktop", u"Wallpaper", kSz, Sz(u"C:\\обои.bmp")};
const PolEntry kSoftAtOurValue{kSystem, u"**soft.NoDispCPL", kDword, Dword(1)};
const PolEntry kDeleteKeys{u"Software\\Policies\\Vendor", u"**DeleteKeys", kSz, Sz(u"Old")};
const PolEntry kOtherMachine{u"Software\\Policies\\Microsoft\\Windows NT\\DNSClient", u"EnableMulticast",
                             kDword, Dword(0)};

Bytes UserFile() {
    return PolFile({
        kOtherTemplate,
        kOtherInOurKey,
        {kExplorer, u"NoRun", kDword, Dword(1)},
        {kExplorer, u"**del.NoFind", kSz, Marker()},
        kOtherOutside,
        {kExplorer, u"RestrictRun", kDword, Dword(1)},
        {kList, u"**delvals.", kSz, Marker()},
        {kList, u"1", kSz, Sz(u"notepad.exe")},
        {kList, u"2", kSz, Sz(u"C:\\Программы\\calc.exe")},
        // What the export wrote for a cleared menu delay before: the client deleted everyone's own.
        {u"Control Panel\\Desktop", u"**del.MenuShowDelay", kSz, Marker()},
        kSoftAtOurValue,
        kDeleteKeys,
    });
}

Bytes MachineFile() {
    return PolFile({kOtherMachine, {kControl, u"WaitToKillServiceTimeout", kSz, Sz(u"5000")}});
}

Bytes Deleted(const std::u16string& key, const std::u16string& value) {
    return Encoded({key, u"**del." + value, kSz, Marker()});
}

Bytes Set(const std::u16string& key, const std::u16string& value, std::uint32_t type, Bytes data) {
    return Encoded({key, value, type, std::move(data)});
}

// A local policy in a window: what loading gave the window, and the window as the user leaves it.
struct PolicyWindow {
    PolicyWindow(Bytes userFile, Bytes machineFile)
        : user(std::move(userFile)), machine(std::move(machineFile)) {
        MemoryPolicyTarget target(user, machine);
        loaded.state = ReadState(target);
        snapshot = SnapshotOf(*target.Policy(), MarksOf(loaded));
        now.state = loaded.state;
    }

    // OK as the window does it: the files read again, and only the settings the user changed written anew.
    WrittenPolicyFiles Ok() {
        Bytes userCopy = user;
        Bytes machineCopy = machine;
        MemoryPolicyTarget target(userCopy, machineCopy);
        StateForm reloaded;
        WriteSettings(target, now, ChangedSettings(loaded, now), reloaded, letters, &snapshot);
        return *target.Written();
    }

    CheckMark& Mark(int user) { return now.state.marks[static_cast<std::size_t>(user)]; }

    Bytes user;
    Bytes machine;
    StateForm loaded;
    PolicySnapshot snapshot;
    StateForm now;
    std::string letters;
};

TEST(PolicyLoad, EachSettingShowsWhatThePolicySaysOfIt) {
    PolicyWindow window(UserFile(), MachineFile());
    std::vector<CheckMark> expected(kCatalogue.size(), CheckMark::Mixed);
    expected[9] = CheckMark::Checked;   // NoRun
    expected[6] = CheckMark::Cleared;   // NoFind, deleted
    expected[15] = CheckMark::Checked;  // RestrictRun, with its list
    expected[16] = CheckMark::Checked;  // NoDispCPL, set by the soft entry since nothing else sets it
    // The menu delay's deletion: the client deletes everyone's own delay, so Windows' default applies.
    // The window cannot write that state, but it shows it; OK keeps the entry while the setting is not
    // changed.
    expected[24] = CheckMark::Cleared;
    expected[29] = CheckMark::Checked;  // the service timeout, from the machine file
    EXPECT_EQ(window.loaded.state.marks, expected);
    EXPECT_EQ(window.loaded.state.programs,
              (std::vector<std::string>{"notepad.exe", "C:\\Программы\\calc.exe"}));
    EXPECT_EQ(window.loaded.state.boxes[1], "5000");
}

TEST(PolicyLoad, AMissingFileIsNotConfiguredThroughout) {
    PolicyWindow window({}, {});
    EXPECT_EQ(window.loaded.state.marks, std::vector<CheckMark>(kCatalogue.size(), CheckMark::Mixed));
}

TEST(PolicyOk, OnlyTheChangedSettingsAreWrittenAndEveryOtherEntryStays) {
    PolicyWindow window(UserFile(), MachineFile());
    window.Mark(9) = CheckMark::Cleared;  // NoRun: Отключено
    window.Mark(0) = CheckMark::Checked;  // NoClose: Включено
    window.Mark(3) = CheckMark::Checked;  // NoDrives: A and C
    window.now.state.boxes[0] = "CA";
    window.Mark(28) = CheckMark::Checked;  // MinAnimate on
    window.Mark(6) = CheckMark::Mixed;     // NoFind: its deletion goes
    window.now.state.programs.emplace_back("Третий.exe");
    const WrittenPolicyFiles written = window.Ok();
    EXPECT_TRUE(written.user.changed);
    EXPECT_EQ(
        written.user.file.Bytes(),
        Joined({PolHeader(), Encoded(kOtherTemplate), Encoded(kOtherInOurKey), Encoded(kOtherOutside),
                Encoded({u"Control Panel\\Desktop", u"**del.MenuShowDelay", kSz, Marker()}),
                Encoded(kSoftAtOurValue), Encoded(kDeleteKeys), Set(kExplorer, u"NoClose", kDword, Dword(1)),
                Set(kExplorer, u"NoDrives", kDword, Dword(5)), Deleted(kExplorer, u"NoRun"),
                Set(kExplorer, u"RestrictRun", kDword, Dword(1)), Set(kList, u"**delvals.", kSz, Marker()),
                Set(kList, u"1", kSz, Sz(u"notepad.exe")),
                Set(kList, u"2", kSz, Sz(u"C:\\Программы\\calc.exe")),
                Set(kList, u"3", kSz, Sz(u"Третий.exe")),
                Set(u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", kSz, Sz(u"0"))}));
    EXPECT_FALSE(written.machine.changed);
}

TEST(PolicyOk, NothingChangedWritesNothing) {
    for (const bool withFiles : {true, false}) {
        PolicyWindow window(withFiles ? UserFile() : Bytes{}, withFiles ? MachineFile() : Bytes{});
        const WrittenPolicyFiles written = window.Ok();
        EXPECT_FALSE(written.user.changed) << withFiles;
        EXPECT_FALSE(written.machine.changed) << withFiles;
    }
}

TEST(PolicyOk, ASettingChangedBackIsNotAChange) {
    PolicyWindow window(UserFile(), MachineFile());
    window.now.state.boxes[0] = "CA";      // a box of a setting that is not on
    window.Mark(29) = CheckMark::Mixed;    // the service timeout...
    window.Mark(29) = CheckMark::Checked;  // ...and back
    EXPECT_FALSE(window.Ok().user.changed);
}

TEST(PolicyOk, NotConfiguredServiceTimeoutLeavesNoEntry) {
    PolicyWindow window(UserFile(), MachineFile());
    window.Mark(29) = CheckMark::Mixed;
    const WrittenPolicyFiles written = window.Ok();
    EXPECT_TRUE(written.machine.changed);
    EXPECT_EQ(written.machine.file.Bytes(), Joined({PolHeader(), Encoded(kOtherMachine)}));
}

// After OK the files load as the window was, so a second OK finds nothing to write.
TEST(PolicyOk, WhatOkWritesLoadsAsTheWindowWas) {
    PolicyWindow window(UserFile(), MachineFile());
    window.Mark(0) = CheckMark::Checked;
    window.Mark(1) = CheckMark::Cleared;
    window.Mark(9) = CheckMark::Mixed;
    window.Mark(15) = CheckMark::Cleared;
    window.Mark(24) = CheckMark::Checked;
    window.now.state.boxes[2] = "100";
    const WrittenPolicyFiles written = window.Ok();
    PolicyWindow again(written.user.file.Bytes(), written.machine.file.Bytes());
    EXPECT_EQ(again.loaded.state.marks, window.now.state.marks);
    EXPECT_FALSE(again.Ok().user.changed);
}

// Every setting in each of its states, OK'd into an empty policy: the entries typed out here.
TEST(PolicyOk, EachStateOfEachSettingWritesItsEntries) {
    const std::u16string kDesktop = u"Control Panel\\Desktop";
    const std::u16string kMetrics = u"Control Panel\\Desktop\\WindowMetrics";
    struct Row {
        std::u16string key;
        std::u16string value;
        std::uint32_t type;
        Bytes on;
    };
    // In catalogue order: user 0 to 28, then the machine-wide one.
    const std::vector<Row> rows = {
        {kExplorer, u"NoClose", kDword, Dword(1)},
        {kExplorer, u"NoCommonGroups", kDword, Dword(1)},
        {kExplorer, u"NoDesktop", kDword, Dword(1)},
        {kExplorer, u"NoDrives", kDword, Dword(4)},  // the box holds "C"
        {kExplorer, u"NoFavoritesMenu", kDword, Dword(1)},
        {kExplorer, u"NoFileMenu", kDword, Dword(1)},
        {kExplorer, u"NoFind", kDword, Dword(1)},
        {kExplorer, u"NoNetHood", kDword, Dword(1)},
        {kExplorer, u"NoRecentDocsMenu", kDword, Dword(1)},
        {kExplorer, u"NoRun", kDword, Dword(1)},
        {kExplorer, u"NoSaveSettings", kDword, Dword(1)},
        {kExplorer, u"NoSetFolders", kDword, Dword(1)},
        {kExplorer, u"NoSetTaskbar", kDword, Dword(1)},
        {kExplorer, u"NoTrayContextMenu", kDword, Dword(1)},
        {kExplorer, u"NoViewContextMenu", kDword, Dword(1)},
        {kExplorer, u"RestrictRun", kDword, Dword(1)},
        {kSystem, u"NoDispCPL", kDword, Dword(1)},
        {kNetwork, u"NoEntireNetwork", kDword, Dword(1)},
        {kExplorer, u"NoLogOff", kDword, Dword(1)},
        {kExplorer, u"NoNetConnectDisconnect", kDword, Dword(1)},
        {kSystem, u"NoDispAppearancePage", kDword, Dword(1)},
        {kSystem, u"NoDispBackgroundPage", kDword, Dword(1)},
        {kSystem, u"NoDispScrSavPage", kDword, Dword(1)},
        {kSystem, u"NoDispSettingsPage", kDword, Dword(1)},
        {kDesktop, u"MenuShowDelay", kSz, Sz(u"100")},
        {kNetwork, u"NoNetSetup", kDword, Dword(1)},
        {kExplorer, u"NoPrinters", kDword, Dword(1)},
        {kSystem, u"NoSecCPL", kDword, Dword(1)},
        {kMetrics, u"MinAnimate", kSz, Sz(u"0")},
        {kControl, u"WaitToKillServiceTimeout", kSz, Sz(u"2000")},
    };
    ASSERT_EQ(rows.size(), kCatalogue.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const bool machine = i == rows.size() - 1;
        for (const CheckMark mark : {CheckMark::Checked, CheckMark::Cleared, CheckMark::Mixed}) {
            PolicyWindow window({}, {});
            window.now.state.boxes = {"C", "2000", "100"};
            window.now.state.programs = {"a.exe"};
            window.now.state.marks[i] = mark;
            Bytes expected;
            if (mark == CheckMark::Checked) expected = Set(row.key, row.value, row.type, row.on);
            // Outside the Policies keys the cycle never gives "Отключено", but a file put into the window
            // does (its "**del.", or the animation at "1"): OK writes the deletion the state stands for.
            if (mark == CheckMark::Cleared) expected = Deleted(row.key, row.value);
            if (row.value == u"RestrictRun" && mark == CheckMark::Checked)
                expected = Joined({expected, Set(kList, u"**delvals.", kSz, Marker()),
                                   Set(kList, u"1", kSz, Sz(u"a.exe"))});
            if (row.value == u"RestrictRun" && mark == CheckMark::Cleared)
                expected = Joined({expected, Set(kList, u"**delvals.", kSz, Marker())});
            const WrittenPolicyFiles written = window.Ok();
            const PolicyStore::Written& file = machine ? written.machine : written.user;
            const PolicyStore::Written& other = machine ? written.user : written.machine;
            EXPECT_EQ(file.changed, !expected.empty()) << i << " " << static_cast<int>(mark);
            if (!expected.empty()) {
                EXPECT_EQ(file.file.Bytes(), Joined({PolHeader(), expected})) << i;
            }
            EXPECT_FALSE(other.changed) << i;
        }
    }
}

// What the client does with a setting's entries, shown as its state: one file per row, with the states
// of the settings it reaches typed out (every other setting "Не задано"), and the entry the pane names
// where it is not of the form the program writes itself.
TEST(PolicyLoad, TheStateShownIsWhatTheClientDoes) {
    const std::u16string kPolicies = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
    const std::u16string kDesktop = u"Control Panel\\Desktop";
    const std::u16string kMetrics = u"Control Panel\\Desktop\\WindowMetrics";
    constexpr std::size_t kNoFind = 6, kNoRun = 9, kMenuDelay = 24, kMinAnimate = 28, kTimeout = 29;
    struct Shown {
        std::size_t setting;
        CheckMark mark;
        std::string namedEntry;  // what the pane names; empty: nothing worth naming
    };
    struct Row {
        const char* name;
        std::vector<PolEntry> user;
        std::vector<PolEntry> machine;
        std::vector<Shown> shown;
        // Not empty: every setting of the Explorer key "Отключено" by this entry, the pane naming it.
        std::string explorerEntry = {};
    };
    const std::string kMetricsText = " (раздел Control Panel\\Desktop\\WindowMetrics)";
    const std::string kExplorerText =
        " (раздел Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer)";
    const std::vector<Row> rows = {
        {"the animation kept on",
         {{kMetrics, u"MinAnimate", kSz, Sz(u"1")}},
         {},
         {{kMinAnimate, CheckMark::Cleared, "\"MinAnimate\"" + kMetricsText}}},
        {"the animation taken away",
         {{kMetrics, u"MinAnimate", kSz, Sz(u"0")}},
         {},
         {{kMinAnimate, CheckMark::Checked, ""}}},
        {"everyone's own menu delay deleted",
         {{kDesktop, u"**del.MenuShowDelay", kSz, Marker()}},
         {},
         {{kMenuDelay, CheckMark::Cleared, "\"**del.MenuShowDelay\" (раздел Control Panel\\Desktop)"}}},
        {"the menu delay set",
         {{kDesktop, u"MenuShowDelay", kSz, Sz(u"100")}},
         {},
         {{kMenuDelay, CheckMark::Checked, ""}}},
        {"the machine's service timeout deleted",
         {},
         {{kControl, u"**del.WaitToKillServiceTimeout", kSz, Marker()}},
         {{kTimeout, CheckMark::Cleared,
           "\"**del.WaitToKillServiceTimeout\" (раздел SYSTEM\\CurrentControlSet\\Control)"}}},
        {"a restriction deleted as the program writes it",
         {{kExplorer, u"**del.NoRun", kSz, Marker()}},
         {},
         {{kNoRun, CheckMark::Cleared, ""}}},
        {"a restriction set to 0",
         {{kExplorer, u"NoRun", kDword, Dword(0)}},
         {},
         {{kNoRun, CheckMark::Cleared, "\"NoRun\"" + kExplorerText}}},
        {"\"**DelVals\" after a restriction",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"**DelVals", kSz, Marker()}},
         {},
         {},
         "\"**DelVals\"" + kExplorerText},
        {"\"**DeleteValues\" of two",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"**DeleteValues", kSz, Sz(u"NoRun;NoFind")}},
         {},
         {{kNoRun, CheckMark::Cleared, "\"**DeleteValues\" = \"NoRun;NoFind\"" + kExplorerText},
          {kNoFind, CheckMark::Cleared, "\"**DeleteValues\" = \"NoRun;NoFind\"" + kExplorerText}}},
        {"\"**DeleteKeys\" of the Explorer key",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kPolicies, u"**DeleteKeys", kSz, Sz(u"Explorer")}},
         {},
         {},
         "\"**DeleteKeys\" = \"Explorer\" (раздел Software\\Microsoft\\Windows\\CurrentVersion\\Policies)"},
        {"\"**soft.\" of a restriction",
         {{kExplorer, u"**soft.NoRun", kDword, Dword(1)}},
         {},
         {{kNoRun, CheckMark::Checked, "\"**soft.NoRun\"" + kExplorerText}}},
    };
    for (const Row& row : rows) {
        PolicyWindow window(row.user.empty() ? Bytes{} : PolFile(row.user),
                            row.machine.empty() ? Bytes{} : PolFile(row.machine));
        std::vector<CheckMark> expected(kCatalogue.size(), CheckMark::Mixed);
        std::vector<std::string> named(kCatalogue.size());
        for (std::size_t i = 0; i < kCatalogue.size() && !row.explorerEntry.empty(); ++i) {
            if (kCatalogue[i].key != KeyId::ExplorerPolicyKey) continue;
            expected[i] = CheckMark::Cleared;
            named[i] = row.explorerEntry;
        }
        for (const Shown& shown : row.shown) {
            expected[shown.setting] = shown.mark;
            named[shown.setting] = shown.namedEntry;
        }
        EXPECT_EQ(window.loaded.state.marks, expected) << row.name;
        for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
            const SettingInPolicy& said = window.snapshot[i];
            EXPECT_EQ(said.ownForm ? std::string() : said.decidingEntry, named[i]) << row.name << " " << i;
            EXPECT_EQ(said.decidingEntry.empty(), expected[i] == CheckMark::Mixed) << row.name << " " << i;
        }
    }
}

// From a state another form gives, the cycle reaches "Не задано", and OK then removes the program's
// entries for the setting: the animation kept on and the menu delay deleted are gone, the rest stays.
TEST(PolicyOk, NotConfiguredRemovesTheEntriesThatDecidedTheSetting) {
    const PolEntry kMinAnimateOn{u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", kSz, Sz(u"1")};
    const PolEntry kMenuDelayDeleted{u"Control Panel\\Desktop", u"**del.MenuShowDelay", kSz, Marker()};
    const PolEntry kTimeoutDeleted{kControl, u"**del.WaitToKillServiceTimeout", kSz, Marker()};
    PolicyWindow window(PolFile({kOtherTemplate, kMinAnimateOn, kMenuDelayDeleted}),
                        PolFile({kTimeoutDeleted, kOtherMachine}));
    for (const int setting : {24, 28, 29}) {
        ASSERT_EQ(window.Mark(setting), CheckMark::Cleared) << setting;
        window.Mark(setting) =
            NextMark(kCatalogue[static_cast<std::size_t>(setting)], CheckMark::Cleared, true);
        EXPECT_EQ(window.Mark(setting), CheckMark::Mixed) << setting;
    }
    const WrittenPolicyFiles written = window.Ok();
    EXPECT_EQ(written.user.file.Bytes(), Joined({PolHeader(), Encoded(kOtherTemplate)}));
    EXPECT_EQ(written.machine.file.Bytes(), Joined({PolHeader(), Encoded(kOtherMachine)}));
}

// Another program changes the file between loading and OK. Where the window states the same setting
// anew, OK refuses with nothing written; where it does not, the other program's change is kept.
TEST(PolicyOk, ASettingChangedOnBothSidesIsRefused) {
    const auto listFile = [](std::vector<std::u16string> programs) {
        std::vector<PolEntry> entries{{kExplorer, u"RestrictRun", kDword, Dword(1)},
                                      {kList, u"**delvals.", kSz, Marker()}};
        for (std::size_t i = 0; i < programs.size(); ++i)
            entries.push_back(
                {kList, std::u16string(1, static_cast<char16_t>(u'1' + i)), kSz, Sz(programs[i])});
        return PolFile(entries);
    };
    {
        PolicyWindow window(listFile({u"a.exe"}), {});
        window.user = listFile({u"a.exe", u"c.exe"});  // the other program adds c.exe
        window.now.state.programs.emplace_back("d.exe");
        try {
            window.Ok();
            FAIL() << "a list changed on both sides was merged";
        } catch (const EUserTargetError& e) {
            EXPECT_EQ(
                std::string(e.what()),
                "Параметр \"Ограничение списка программ, которые пользователи могут запускать (Windows 9x и "
                "NT)\" изменён в файле политики другой программой после загрузки. Ничего не записано. "
                "Загрузите политику заново (Выбрать пользователя...) и повторите изменение.");
        }
    }
    struct Change {
        const char* name;
        Bytes before;
        Bytes after;
        int changedInWindow;
        bool refused;
    };
    const std::vector<Change> changes = {
        {"the same setting: a value", PolFile({{kExplorer, u"NoRun", kDword, Dword(1)}}),
         PolFile({{kExplorer, u"NoRun", kDword, Dword(0)}}), 9, true},
        {"the same setting: a deletion in another form",
         PolFile({{kExplorer, u"**del.NoRun", kSz, Marker()}}),
         PolFile({{kExplorer, u"**DeleteValues", kSz, Sz(u"NoRun")}}), 9, true},
        {"the same setting: its key deleted from above", PolFile({kOtherTemplate}),
         PolFile({kOtherTemplate,
                  {u"Software\\Microsoft\\Windows\\CurrentVersion", u"**DeleteKeys", kSz, Sz(u"Policies")}}),
         0, true},
        {"another setting", PolFile({{kExplorer, u"NoRun", kDword, Dword(1)}}),
         PolFile({{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"NoFind", kDword, Dword(1)}}), 9,
         false},
        {"another program's value in the same key", PolFile({{kExplorer, u"NoRun", kDword, Dword(1)}}),
         PolFile({{kExplorer, u"NoRun", kDword, Dword(1)}, kOtherInOurKey}), 9, false},
    };
    for (const Change& change : changes) {
        PolicyWindow window(change.before, {});
        window.user = change.after;
        window.Mark(change.changedInWindow) =
            CheckMark::Checked == window.Mark(change.changedInWindow) ? CheckMark::Mixed : CheckMark::Checked;
        if (change.refused) {
            EXPECT_THROW(window.Ok(), EUserTargetError) << change.name;
            continue;
        }
        // The other program's entries, as the file is at OK, are all still there.
        const std::vector<PolicyEntry> entries = ReadPolicy(window.Ok().user.file.Bytes()).entries;
        for (const PolicyEntry& entry : ReadPolicy(change.after).entries) {
            if (entry.value == "NoRun") continue;  // the window's own setting, written anew
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                    [&](const PolicyEntry& e) {
                                        return e.key == entry.key && e.value == entry.value &&
                                               e.data == entry.data;
                                    }))
                << change.name << " " << entry.value;
        }
    }
}

// "Не задано" that another program's entry still decides after OK is said, naming the entry.
TEST(PolicyOk, AnOverriddenNotConfiguredIsNamed) {
    PolicyWindow window(PolFile({{kExplorer, u"NoFind", kDword, Dword(1)},
                                 {kExplorer, u"**DeleteValues", kSz, Sz(u"NoRun;NoFind")},
                                 {kExplorer, u"NoClose", kDword, Dword(1)}}),
                        {});
    window.Mark(6) = CheckMark::Mixed;  // NoFind, "Отключено" by the other program's entry
    window.Mark(0) = CheckMark::Mixed;  // NoClose, the program's own entry: it goes
    const WrittenPolicyFiles written = window.Ok();
    const PolicyStore reread(PolicyFile::Read(written.user.file.Bytes()),
                             PolicyFile::Read(written.machine.file.Bytes()), SettingsPolicyValues());
    const std::vector<OverriddenSetting> overridden =
        OverriddenUnsetSettings(reread, MarksOf(window.now), ChangedSettings(window.loaded, window.now));
    ASSERT_EQ(overridden.size(), 1u);
    EXPECT_EQ(overridden[0].setting, &kCatalogue[6]);
    EXPECT_EQ(OverriddenMessage(overridden),
              "Параметр \"Удаление команды \"Найти\" из меню \"Пуск\" (Windows 9x и NT)\" в этой политике не "
              "задан, но клиент групповой политики по-прежнему выполнит для него запись другой программы в "
              "файле политики: \"**DeleteValues\" = \"NoRun;NoFind\" (раздел "
              "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer).");
    EXPECT_EQ(OverriddenMessage({}), "");
}

// The export of a policy's window writes every setting from its mark; one of a registry's window writes
// no entry for what is not on.
TEST(PolicyExport, ThePolicysStatesOrTheRegistrysSetValuesOnly) {
    PolicyWindow window(UserFile(), MachineFile());
    window.Mark(1) = CheckMark::Cleared;
    std::vector<ChosenSetting> chosen = ChooseAllSettings(window.now);
    const WrittenPolicyFiles policy = WriteChosenSettings(PolicyFile::Read({}), PolicyFile::Read({}), chosen);
    EXPECT_EQ(
        policy.user.file.Bytes(),
        Joined({PolHeader(), Deleted(kExplorer, u"NoCommonGroups"), Deleted(kExplorer, u"NoFind"),
                Set(kExplorer, u"NoRun", kDword, Dword(1)), Set(kExplorer, u"RestrictRun", kDword, Dword(1)),
                Set(kList, u"**delvals.", kSz, Marker()), Set(kList, u"1", kSz, Sz(u"notepad.exe")),
                Set(kList, u"2", kSz, Sz(u"C:\\Программы\\calc.exe")),
                Set(kSystem, u"NoDispCPL", kDword, Dword(1))}));
    LeaveClearedUnstated(chosen);
    const WrittenPolicyFiles registry =
        WriteChosenSettings(PolicyFile::Read({}), PolicyFile::Read({}), chosen);
    EXPECT_EQ(registry.user.file.Bytes(),
              Joined({PolHeader(), Set(kExplorer, u"NoRun", kDword, Dword(1)),
                      Set(kExplorer, u"RestrictRun", kDword, Dword(1)),
                      Set(kList, u"**delvals.", kSz, Marker()), Set(kList, u"1", kSz, Sz(u"notepad.exe")),
                      Set(kList, u"2", kSz, Sz(u"C:\\Программы\\calc.exe")),
                      Set(kSystem, u"NoDispCPL", kDword, Dword(1))}));
}

}  // namespace
}  // namespace regtweak::testing

namespace regtweak::testing {
namespace {

std::vector<ChosenSetting> WindowWithNoClose() {
    FakeForm form;
    form.Set(List::User, 0);
    return ChooseAllSettings(form);
}

TEST(PolicyExportFiles, MissingFilesAreWrittenAndUnchangedOnesLeftAlone) {
    const std::vector<ChosenSetting> chosen = WindowWithNoClose();
    const PolicyFileWrites fresh =
        ExportIntoPolicyFiles({"G\\User\\Registry.pol", {}}, {"G\\Machine\\Registry.pol", {}}, chosen);
    ASSERT_TRUE(fresh.user && fresh.machine);
    // The machine-wide setting is cleared and lives outside the Policies keys: an empty policy.
    EXPECT_EQ(fresh.machine->Bytes(), PolHeader());
    const PolicyFileWrites again =
        ExportIntoPolicyFiles({"G\\User\\Registry.pol", fresh.user->Bytes()},
                              {"G\\Machine\\Registry.pol", fresh.machine->Bytes()}, chosen);
    EXPECT_FALSE(again.user);
    EXPECT_FALSE(again.machine);
}

TEST(PolicyExportFiles, ADamagedFileIsRefusedNamingItAndTheByte) {
    Bytes damaged = PolFile({{u"Software\\Policies\\Vendor", u"Value", kDword, Dword(1)}});
    damaged.back() = '}';  // the closing "]" of the only entry, spoiled
    try {
        ExportIntoPolicyFiles({"G\\User\\Registry.pol", PolHeader()}, {"G\\Machine\\Registry.pol", damaged},
                              WindowWithNoClose());
        FAIL() << "a damaged file was not refused";
    } catch (const std::runtime_error& e) {
        const std::size_t close = damaged.size() - 2;
        EXPECT_EQ(std::string(e.what()),
                  "Файл \"G\\Machine\\Registry.pol\" не является файлом политики: чтение "
                  "остановлено на байте " +
                      std::to_string(close) +
                      " (запись не закрыта символом «]»). Файл оставлен без изменений.");
    }
}

}  // namespace
}  // namespace regtweak::testing
