// Loading and OK on a local policy: the same LoadSettings and ApplySettings as on a registry, over a
// policy store of the program's own values. The entries expected are typed out here, key by key, in the
// order the Group Policy export writes them.

#include <gtest/gtest.h>

#include <string>

#include "fake_form.h"
#include "platform/policy/policy_store.h"
#include "settings/apply_settings.h"
#include "settings/export_plan.h"
#include "settings/load_settings.h"
#include "settings/pol_export.h"
#include "settings/policy_values.h"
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

struct PolicyOk : ::testing::Test {
    PolicyStore store{PolicyFile::Read(UserFile()), PolicyFile::Read(MachineFile()), SettingsPolicyValues()};
    FakeForm form;
    std::string letters;
};

TEST_F(PolicyOk, LoadingShowsWhatThePolicySays) {
    { SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters); }
    FormState expected;
    expected.user[9] = true;   // NoRun
    expected.user[15] = true;  // RestrictRun, with its list
    expected.programs = {"notepad.exe", "C:\\Программы\\calc.exe"};
    expected.user[16] = true;  // NoDispCPL, set by the soft entry since nothing else sets it
    expected.users[0] = true;
    expected.serviceTimeout = "5000";
    expected.caption = "Для пользователя \"Все пользователи\"";
    EXPECT_EQ(form.State(), expected);
}

TEST_F(PolicyOk, OkKeepsOtherEntriesByteForByteAndWritesTheProgramsAfterThem) {
    SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters);
    form.user[9] = false;  // NoRun off
    form.user[0] = true;   // NoClose on
    form.user[3] = true;   // NoDrives: A and C
    form.driveLetters = "CA";
    form.user[28] = true;  // MinAnimate on; the menu delay stays off
    form.programs.emplace_back("Третий.exe");
    ApplySettings(form, registry);

    const PolicyStore::Written user = store.Write(PredefinedRoot::CurrentUser);
    const PolicyStore::Written machine = store.Write(PredefinedRoot::LocalMachine);
    EXPECT_TRUE(user.changed);
    EXPECT_EQ(
        user.file.Bytes(),
        Joined({PolHeader(), Encoded(kOtherTemplate), Encoded(kOtherInOurKey), Encoded(kOtherOutside),
                Encoded(kSoftAtOurValue), Encoded(kDeleteKeys),
                Encoded({kExplorer, u"NoClose", kDword, Dword(1)}), Deleted(kExplorer, u"NoCommonGroups"),
                Deleted(kExplorer, u"NoDesktop"), Encoded({kExplorer, u"NoDrives", kDword, Dword(5)}),
                Deleted(kExplorer, u"NoFavoritesMenu"), Deleted(kExplorer, u"NoFileMenu"),
                Deleted(kExplorer, u"NoFind"), Deleted(kExplorer, u"NoNetHood"),
                Deleted(kExplorer, u"NoRecentDocsMenu"), Deleted(kExplorer, u"NoRun"),
                Deleted(kExplorer, u"NoSaveSettings"), Deleted(kExplorer, u"NoSetFolders"),
                Deleted(kExplorer, u"NoSetTaskbar"), Deleted(kExplorer, u"NoTrayContextMenu"),
                Deleted(kExplorer, u"NoViewContextMenu"),
                Encoded({kExplorer, u"RestrictRun", kDword, Dword(1)}), Deleted(kExplorer, u"NoLogOff"),
                Deleted(kExplorer, u"NoNetConnectDisconnect"), Deleted(kExplorer, u"NoPrinters"),
                Encoded({kList, u"**delvals.", kSz, Marker()}),
                Encoded({kList, u"1", kSz, Sz(u"notepad.exe")}),
                Encoded({kList, u"2", kSz, Sz(u"C:\\Программы\\calc.exe")}),
                Encoded({kList, u"3", kSz, Sz(u"Третий.exe")}),
                Encoded({kSystem, u"NoDispCPL", kDword, Dword(1)}), Deleted(kSystem, u"NoDispAppearancePage"),
                Deleted(kSystem, u"NoDispBackgroundPage"), Deleted(kSystem, u"NoDispScrSavPage"),
                Deleted(kSystem, u"NoDispSettingsPage"), Deleted(kSystem, u"NoSecCPL"),
                Deleted(kNetwork, u"NoEntireNetwork"), Deleted(kNetwork, u"NoNetSetup"),
                // The menu delay is off: no entry, and the older export's deletion is gone too.
                Encoded({u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", kSz, Sz(u"0")})}));
    EXPECT_EQ(machine.file.Bytes(),
              Joined({PolHeader(), Encoded(kOtherMachine),
                      Encoded({kControl, u"WaitToKillServiceTimeout", kSz, Sz(u"5000")})}));
    // The machine file already ended with the program's entry as OK writes it.
    EXPECT_FALSE(machine.changed);
}

TEST_F(PolicyOk, AClearedServiceTimeoutLeavesNoEntry) {
    SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters);
    form.users[0] = false;
    ApplySettings(form, registry);
    const PolicyStore::Written machine = store.Write(PredefinedRoot::LocalMachine);
    EXPECT_TRUE(machine.changed);
    EXPECT_EQ(machine.file.Bytes(), Joined({PolHeader(), Encoded(kOtherMachine)}));
}

TEST_F(PolicyOk, ASecondOkWithNothingChangedWritesNothing) {
    {
        SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters);
        ApplySettings(form, registry);
    }
    const Bytes user = store.Write(PredefinedRoot::CurrentUser).file.Bytes();
    const Bytes machine = store.Write(PredefinedRoot::LocalMachine).file.Bytes();
    PolicyStore again(PolicyFile::Read(user), PolicyFile::Read(machine), SettingsPolicyValues());
    FakeForm reloaded;
    SettingsRegistry registry = LoadSettings(reloaded, again, "Все пользователи", letters);
    EXPECT_EQ(reloaded.State(), form.State());
    ApplySettings(reloaded, registry);
    EXPECT_FALSE(again.Write(PredefinedRoot::CurrentUser).changed);
    EXPECT_FALSE(again.Write(PredefinedRoot::LocalMachine).changed);
}

// The export into a folder that holds a policy's files and OK on that policy are one road.
TEST_F(PolicyOk, TheExportMergesExactlyAsOkDoes) {
    SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters);
    form.user[1] = true;
    form.users[0] = false;
    const std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    const WrittenPolicyFiles exported =
        WriteChosenSettings(PolicyFile::Read(UserFile()), PolicyFile::Read(MachineFile()), chosen);
    ApplySettings(form, registry);
    EXPECT_EQ(exported.user.file.Bytes(), store.Write(PredefinedRoot::CurrentUser).file.Bytes());
    EXPECT_EQ(exported.machine.file.Bytes(), store.Write(PredefinedRoot::LocalMachine).file.Bytes());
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
