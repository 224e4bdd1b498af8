// Loading and OK on a local policy: the same LoadSettings and ApplySettings as on a registry, over a
// policy store of the program's own values. The entries expected are typed out here, key by key, in the
// order the Group Policy export writes them.

#include <gtest/gtest.h>

#include <string>

#include "fake_form.h"
#include "platform/policy/policy_store.h"
#include "settings/apply_settings.h"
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
        now.state = loaded.state;
    }

    // OK as the window does it: the files read again, and only the settings the user changed written anew.
    WrittenPolicyFiles Ok() {
        Bytes userCopy = user;
        Bytes machineCopy = machine;
        MemoryPolicyTarget target(userCopy, machineCopy);
        StateForm reloaded;
        WriteSettings(target, now, ChangedSettings(loaded, now), reloaded, letters);
        return *target.Written();
    }

    CheckMark& Mark(int user) { return now.state.marks[static_cast<std::size_t>(user)]; }

    Bytes user;
    Bytes machine;
    StateForm loaded;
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
    // The menu delay's deletion is stated, but a deletion outside the Policies keys is no state the
    // window offers: it reads as not configured, and OK keeps the entry while the setting is not changed.
    expected[24] = CheckMark::Mixed;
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
        bool canBeDisabled;
    };
    // In catalogue order: user 0 to 28, then the machine-wide one.
    const std::vector<Row> rows = {
        {kExplorer, u"NoClose", kDword, Dword(1), true},
        {kExplorer, u"NoCommonGroups", kDword, Dword(1), true},
        {kExplorer, u"NoDesktop", kDword, Dword(1), true},
        {kExplorer, u"NoDrives", kDword, Dword(4), true},  // the box holds "C"
        {kExplorer, u"NoFavoritesMenu", kDword, Dword(1), true},
        {kExplorer, u"NoFileMenu", kDword, Dword(1), true},
        {kExplorer, u"NoFind", kDword, Dword(1), true},
        {kExplorer, u"NoNetHood", kDword, Dword(1), true},
        {kExplorer, u"NoRecentDocsMenu", kDword, Dword(1), true},
        {kExplorer, u"NoRun", kDword, Dword(1), true},
        {kExplorer, u"NoSaveSettings", kDword, Dword(1), true},
        {kExplorer, u"NoSetFolders", kDword, Dword(1), true},
        {kExplorer, u"NoSetTaskbar", kDword, Dword(1), true},
        {kExplorer, u"NoTrayContextMenu", kDword, Dword(1), true},
        {kExplorer, u"NoViewContextMenu", kDword, Dword(1), true},
        {kExplorer, u"RestrictRun", kDword, Dword(1), true},
        {kSystem, u"NoDispCPL", kDword, Dword(1), true},
        {kNetwork, u"NoEntireNetwork", kDword, Dword(1), true},
        {kExplorer, u"NoLogOff", kDword, Dword(1), true},
        {kExplorer, u"NoNetConnectDisconnect", kDword, Dword(1), true},
        {kSystem, u"NoDispAppearancePage", kDword, Dword(1), true},
        {kSystem, u"NoDispBackgroundPage", kDword, Dword(1), true},
        {kSystem, u"NoDispScrSavPage", kDword, Dword(1), true},
        {kSystem, u"NoDispSettingsPage", kDword, Dword(1), true},
        {kDesktop, u"MenuShowDelay", kSz, Sz(u"100"), false},
        {kNetwork, u"NoNetSetup", kDword, Dword(1), true},
        {kExplorer, u"NoPrinters", kDword, Dword(1), true},
        {kSystem, u"NoSecCPL", kDword, Dword(1), true},
        {kMetrics, u"MinAnimate", kSz, Sz(u"0"), false},
        {kControl, u"WaitToKillServiceTimeout", kSz, Sz(u"2000"), false},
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
            if (mark == CheckMark::Cleared && !row.canBeDisabled) {
                // Not a state of this setting on a policy: the cycle never gives it, and OK writes nothing.
                EXPECT_FALSE(window.Ok().user.changed) << i;
                continue;
            }
            Bytes expected;
            if (mark == CheckMark::Checked) expected = Set(row.key, row.value, row.type, row.on);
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
    form.user[0] = true;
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
