// The Registry.pol files as an independent reader sees them: samba's PReg parser, run by the system
// python that carries python3-samba.

#include "settings/pol_export.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "export_states.h"
#include "fake_form.h"
#include "platform/policy/policy_store.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "settings/policy_values.h"
#include "tests/support/policy_bytes.h"

namespace regtweak::testing {
namespace {

std::string ReadPol(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string command =
        std::string(REGTWEAK_SYSTEM_PYTHON) + " " + REGTWEAK_READ_POL + " " + path + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return "cannot run " + command;
    std::string out;
    std::array<char, 4096> buffer;
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    std::remove(path.c_str());
    return out;
}

// The reader's lines: key, value name, type, size (terminator included), data.
constexpr std::string_view kAllOffUser =
    "header PReg 1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoClose\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoCommonGroups\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoDesktop\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoDrives\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoFavoritesMenu\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoFileMenu\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoFind\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoNetHood\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoRecentDocsMenu\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoRun\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoSaveSettings\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoSetFolders\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoSetTaskbar\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoTrayContextMenu\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoViewContextMenu\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.RestrictRun\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoLogOff\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoNetConnectDisconnect\t1\t4\t "
    "\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoPrinters\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun\t**delvals.\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\t**del.NoDispCPL\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\t**del.NoDispAppearancePage\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\t**del.NoDispBackgroundPage\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\t**del.NoDispScrSavPage\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\t**del.NoDispSettingsPage\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\t**del.NoSecCPL\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network\t**del.NoEntireNetwork\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network\t**del.NoNetSetup\t1\t4\t \n";

// The three values outside the Policies keys travel as no entry at all when cleared: the Group Policy
// client would otherwise delete each person's own value at every refresh.
constexpr std::string_view kAllOffMachine = "header PReg 1\n";

constexpr std::string_view kAllOnUser =
    "header PReg 1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoClose\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoCommonGroups\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoDesktop\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoDrives\t4\t4\t67108863\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoFavoritesMenu\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoFileMenu\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoFind\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoNetHood\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoRecentDocsMenu\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoRun\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoSaveSettings\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoSetFolders\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoSetTaskbar\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoTrayContextMenu\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoViewContextMenu\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tRestrictRun\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoLogOff\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoNetConnectDisconnect\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoPrinters\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun\t**delvals.\t1\t4\t \n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun\t1\t1\t74\t"
    "C:\\Program Files\\Блокнот\\notepad.exe\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun\t2\t1\t56\t"
    "\\\\server\\share\\\"quoted\".exe\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun\t3\t1\t18\tcalc.exe\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\tNoDispCPL\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\tNoDispAppearancePage\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\tNoDispBackgroundPage\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\tNoDispScrSavPage\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\tNoDispSettingsPage\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\tNoSecCPL\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network\tNoEntireNetwork\t4\t4\t1\n"
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network\tNoNetSetup\t4\t4\t1\n"
    "Control Panel\\Desktop\tMenuShowDelay\t1\t8\t200\n"
    "Control Panel\\Desktop\\WindowMetrics\tMinAnimate\t1\t4\t0\n";

constexpr std::string_view kAllOnMachine =
    "header PReg 1\n"
    "SYSTEM\\CurrentControlSet\\Control\tWaitToKillServiceTimeout\t1\t12\t20000\n";

// A registry's window with nothing on, as its export writes it: no "Отключено", so no entry at all.
Chosen NoneConfigured() {
    Chosen chosen = AllOff();
    LeaveClearedUnstated(chosen);
    return chosen;
}

struct PolCase {
    const char* name;
    Chosen (*state)();
    std::string_view user;
    std::string_view machine;
};

class PolExport : public ::testing::TestWithParam<PolCase> {};

TEST_P(PolExport, ReaderSeesExactlyTheExpectedEntries) {
    const Chosen chosen = GetParam().state();
    const std::string name = GetParam().name;
    EXPECT_EQ(ReadPol(RegistryPolBytes(chosen, PredefinedRoot::CurrentUser), name + ".user.pol"),
              GetParam().user);
    EXPECT_EQ(ReadPol(RegistryPolBytes(chosen, PredefinedRoot::LocalMachine), name + ".machine.pol"),
              GetParam().machine);
}

INSTANTIATE_TEST_SUITE_P(
    States, PolExport,
    ::testing::Values(PolCase{"AllOff", AllOff, kAllOffUser, kAllOffMachine},
                      PolCase{"NoneConfigured", NoneConfigured, "header PReg 1\n", "header PReg 1\n"},
                      PolCase{"AllOnWithValues", AllOnWithValues, kAllOnUser, kAllOnMachine}),
    [](const ::testing::TestParamInfo<PolCase>& info) { return std::string(info.param.name); });

// An empty list must still clear whatever the deployed key held: the deleting entry comes alone.
TEST(PolExport, EmptyListClearsTheKeyAndAddsNothing) {
    const std::string out =
        ReadPol(RegistryPolBytes(AllOn(), PredefinedRoot::CurrentUser), "EmptyList.user.pol");
    const std::string listKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun\t";
    EXPECT_NE(out.find(listKey + "**delvals.\t1\t4\t \n"), std::string::npos) << out;
    EXPECT_EQ(out.find(listKey + "1\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\tRestrictRun\t4\t4\t1\n"), std::string::npos) << out;
}

// Empty texts are stored as the terminator alone, as Windows stores an empty REG_SZ.
TEST(PolExport, EmptyTextIsTheTerminatorAlone) {
    const std::string out = ReadPol(RegistryPolBytes(AllOn(), PredefinedRoot::LocalMachine), "EmptyText.pol");
    EXPECT_EQ(out, "header PReg 1\nSYSTEM\\CurrentControlSet\\Control\tWaitToKillServiceTimeout\t1\t2\t\n");
}

// OK on a local policy that other programs also write: the reader sees their entries first, untouched,
// then the program's own exactly as the export writes them for the same window.
TEST(PolExport, ReaderSeesWhatOkOnAPolicyWrites) {
    const Bytes foreign = PolFile({
        {u"Software\\Policies\\Microsoft\\Windows\\Explorer", u"NoNewAppAlert", 4, Dword(1)},
        {u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", u"NoRun", 4, Dword(1)},
        {u"Control Panel\\Desktop", u"Wallpaper", 1, Sz(u"C:\\обои.bmp")},
    });
    PolicyStore store(PolicyFile::Read(foreign), PolicyFile::Read({}), SettingsPolicyValues());
    FakeForm form;
    std::string letters;
    SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters);
    ASSERT_TRUE(form.IsChecked(List::User, 9));
    form.Clear(List::User, 9);
    ApplySettings(form, registry);
    const std::string out = ReadPol(store.Write(PredefinedRoot::CurrentUser).file.Bytes(), "Ok.user.pol");
    // The value the policy set is now its deletion; what it said nothing about it still says nothing about.
    EXPECT_EQ(out,
              "header PReg 1\n"
              "Software\\Policies\\Microsoft\\Windows\\Explorer\tNoNewAppAlert\t4\t4\t1\n"
              "Control Panel\\Desktop\tWallpaper\t1\t24\tC:\\обои.bmp\n"
              "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\t**del.NoRun\t1\t4\t \n");
    EXPECT_EQ(ReadPol(store.Write(PredefinedRoot::LocalMachine).file.Bytes(), "Ok.machine.pol"),
              "header PReg 1\n");
}

}  // namespace
}  // namespace regtweak::testing
