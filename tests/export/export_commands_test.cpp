// The window-side pieces of the exports and of "effect at once", driven without the main window: a
// fake window state, a fake pair of dialogs, and plain top-level windows of the test's own.

#include "app/files/export_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs/win32_dialogs.h"
#include "app/files/save_state.h"
#include "app/targets/setting_change.h"
#include "export_states.h"
#include "fake_form.h"
#include "platform/errors.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "settings/form_state.h"
#include "tests/support/policy_bytes.h"
#include "tests/support/policy_listener.h"
#include "window_fixture.h"

namespace regtweak::testing {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

class ExportCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / (L"экспорт-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        form_.Set(List::User, 0);  // NoClose
        form_.Set(List::Users, 0);
        form_.Text(Box::ServiceTimeout) = "20000";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(const fs::path& p) const { return Narrow(p.wstring()); }

    fs::path folder_;
    FakeForm form_;
    test::FakeDialogs dialogs_;
};

TEST_F(ExportCommands, RegFileHoldsTheWindowsState) {
    dialogs_.saveFile = PathOf(folder_ / L"состояние.reg");
    ExportRegFile(nullptr, form_, dialogs_, TargetKind::Registry);
    const std::string bytes = Contents(folder_ / L"состояние.reg");
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(bytes.find(Utf16Le(u"\"NoClose\"=dword:00000001\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(Utf16Le(u"\"NoCommonGroups\"=-\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(Utf16Le(u"\"WaitToKillServiceTimeout\"=\"20000\"\r\n")), std::string::npos);
}

TEST_F(ExportCommands, PolicyFilesGoToUserAndMachine) {
    dialogs_.policyFolder = PathOf(folder_);
    fs::create_directory(folder_ / L"User");  // an existing subfolder is used as it is
    ExportPolicyFiles(nullptr, form_, dialogs_, TargetKind::Registry);
    const std::string user = Contents(folder_ / L"User" / L"Registry.pol");
    const std::string machine = Contents(folder_ / L"Machine" / L"Registry.pol");
    EXPECT_EQ(user.substr(0, 8), std::string("PReg\x01\x00\x00\x00", 8));
    EXPECT_EQ(machine.substr(0, 8), std::string("PReg\x01\x00\x00\x00", 8));
    EXPECT_NE(user.find(Utf16Le(u"NoClose")), std::string::npos);
    EXPECT_EQ(user.find(Utf16Le(u"WaitToKillServiceTimeout")), std::string::npos);
    EXPECT_NE(machine.find(Utf16Le(u"WaitToKillServiceTimeout")), std::string::npos);
    EXPECT_TRUE(dialogs_.told.empty()) << "new files were told as merged into";
    // A registry's window: what is not on gets no entry, so the policy leaves it to others.
    EXPECT_EQ(user.find(Utf16Le(u"**del.")), std::string::npos);
}

// A local policy's window: what is off ("Отключено") travels as the deletion.
TEST_F(ExportCommands, APolicysClearedMarksAreWrittenAsDeletions) {
    dialogs_.policyFolder = PathOf(folder_);
    ExportPolicyFiles(nullptr, form_, dialogs_, TargetKind::Policy);
    const std::string user = Contents(folder_ / L"User" / L"Registry.pol");
    EXPECT_NE(user.find(Utf16Le(u"**del.NoCommonGroups")), std::string::npos);
    EXPECT_EQ(user.find(Utf16Le(u"**del.NoClose")), std::string::npos);
}

// A folder that holds a GPO's files already: other programs' entries stay where they are, byte for byte,
// and the program's follow them.
TEST_F(ExportCommands, PolicyFilesAlreadyThereAreMergedInto) {
    dialogs_.policyFolder = PathOf(folder_);
    fs::create_directories(folder_ / L"User");
    const std::string other =
        std::string("PReg\x01\x00\x00\x00", 8) + Utf16Le(u"[Software\\Policies\\Vendor") +
        std::string(2, '\0') + Utf16Le(u";Value") + std::string(2, '\0') + Utf16Le(u";") +
        std::string("\x04\x00\x00\x00", 4) + Utf16Le(u";") + std::string("\x04\x00\x00\x00", 4) +
        Utf16Le(u";") + std::string("\x07\x00\x00\x00", 4) + Utf16Le(u"]");
    std::ofstream(folder_ / L"User" / L"Registry.pol", std::ios::binary) << other;
    ExportPolicyFiles(nullptr, form_, dialogs_, TargetKind::Registry);
    const std::string user = Contents(folder_ / L"User" / L"Registry.pol");
    EXPECT_EQ(user.substr(0, other.size()), other);
    EXPECT_NE(user.find(Utf16Le(u"NoClose"), other.size()), std::string::npos);
    EXPECT_NE(Contents(folder_ / L"Machine" / L"Registry.pol").find(Utf16Le(u"WaitToKillServiceTimeout")),
              std::string::npos);
    // Said, naming the file merged into and not the one made anew.
    ASSERT_EQ(dialogs_.told.size(), 1u);
    EXPECT_NE(dialogs_.told[0].find("остальные записи этих файлов сохранены"), std::string::npos)
        << dialogs_.told[0];
    EXPECT_NE(dialogs_.told[0].find(PathOf(folder_ / L"User" / L"Registry.pol")), std::string::npos);
    EXPECT_EQ(dialogs_.told[0].find(PathOf(folder_ / L"Machine" / L"Registry.pol")), std::string::npos);
}

// The window's exports and the command line's /save write a state through the same writers: the same
// state gives the same bytes by either path, for a person's or the default profile's registry and for a
// local policy, whose "Не задано" gets no line in either file.
struct SameBytesCase {
    const char* name;
    TargetKind kind;
    CheckMark noRun;   // User 9
    CheckMark noFind;  // User 6
};

class OneWriterForEachFile : public ExportCommands, public ::testing::WithParamInterface<SameBytesCase> {
protected:
    void SetState(StateForm& state) const {
        state.SetMark(List::User, 9, GetParam().noRun);
        state.SetMark(List::User, 6, GetParam().noFind);
        state.SetMark(List::User, 0, CheckMark::Checked);  // NoClose
    }
};

TEST_P(OneWriterForEachFile, TheExportAndSaveWriteTheSameBytes) {
    StateForm state;
    SetState(state);
    dialogs_.saveFile = PathOf(folder_ / L"окно.reg");
    dialogs_.policyFolder = PathOf(folder_ / L"окно");
    fs::create_directories(folder_ / L"окно");
    ExportRegFile(nullptr, state, dialogs_, GetParam().kind);
    ExportPolicyFiles(nullptr, state, dialogs_, GetParam().kind);
    SaveState(PathOf(folder_ / L"сохранено.reg"), state.state, GetParam().kind);
    SaveState(PathOf(folder_ / L"сохранено"), state.state, GetParam().kind);

    const std::string reg = Contents(folder_ / L"окно.reg");
    EXPECT_EQ(reg, Contents(folder_ / L"сохранено.reg"));
    for (const wchar_t* half : {L"User", L"Machine"}) {
        EXPECT_EQ(Contents(folder_ / L"окно" / half / L"Registry.pol"),
                  Contents(folder_ / L"сохранено" / half / L"Registry.pol"))
            << Narrow(half);
    }
    // A setting "Не задано" has no line; one that is off on a policy or a registry is deleted.
    for (const auto& [value, mark] :
         {std::pair{u"\"NoRun\"", GetParam().noRun}, std::pair{u"\"NoFind\"", GetParam().noFind}}) {
        const bool said = reg.find(Utf16Le(value)) != std::string::npos;
        EXPECT_EQ(said, mark != CheckMark::Mixed) << Narrow(std::wstring(value, value + 7));
        if (mark == CheckMark::Cleared) {
            EXPECT_NE(reg.find(Utf16Le(std::u16string(value) + u"=-")), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OneWriterForEachFile,
    ::testing::Values(SameBytesCase{"Person", TargetKind::Registry, CheckMark::Checked, CheckMark::Cleared},
                      SameBytesCase{"LocalPolicy", TargetKind::Policy, CheckMark::Mixed, CheckMark::Cleared},
                      SameBytesCase{"LocalPolicyAllSet", TargetKind::Policy, CheckMark::Checked,
                                    CheckMark::Checked}),
    [](const ::testing::TestParamInfo<SameBytesCase>& info) { return std::string(info.param.name); });

TEST_F(ExportCommands, SaveIntoAPolicyFolderKeepsAnotherProgramsEntriesInTheirOrder) {
    const PolEntry first{u"Software\\Policies\\Vendor", u"Первое", 4, Dword(7)};
    const PolEntry second{u"Software\\Policies\\Vendor\\Sub", u"Second", 1, Sz(u"текст")};
    const Bytes other = PolFile(std::vector<PolEntry>{first, second});
    fs::create_directories(folder_ / L"User");
    std::ofstream(folder_ / L"User" / L"Registry.pol", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    StateForm state;
    state.SetMark(List::User, 9, CheckMark::Checked);  // NoRun

    const std::string said = SaveState(PathOf(folder_), state.state, TargetKind::Policy);

    const std::string user = Contents(folder_ / L"User" / L"Registry.pol");
    const Bytes firstBytes = Encoded(first);
    const Bytes secondBytes = Encoded(second);
    const std::size_t at = user.find(std::string(firstBytes.begin(), firstBytes.end()));
    ASSERT_NE(at, std::string::npos) << "the other program's first entry is gone";
    EXPECT_NE(user.find(std::string(secondBytes.begin(), secondBytes.end()), at + firstBytes.size()),
              std::string::npos)
        << "the other program's second entry is gone or out of order";
    EXPECT_NE(user.find(Utf16Le(u"NoRun")), std::string::npos);
    EXPECT_NE(said.find("записи других программ в них сохранены"), std::string::npos) << said;
}

TEST_F(ExportCommands, ADamagedPolicyFileIsRefusedAndNothingIsWritten) {
    dialogs_.policyFolder = PathOf(folder_);
    fs::create_directories(folder_ / L"Machine");
    const std::string damaged = std::string("PReg\x01\x00\x00\x00", 8) + Utf16Le(u"[Key");
    std::ofstream(folder_ / L"Machine" / L"Registry.pol", std::ios::binary) << damaged;
    try {
        ExportPolicyFiles(nullptr, form_, dialogs_, TargetKind::Registry);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string path = PathOf(folder_ / L"Machine" / L"Registry.pol");
        EXPECT_EQ(std::string(e.what()),
                  "Файл \"" + path +
                      "\" не является файлом политики: чтение остановлено на байте 16 "
                      "(файл обрывается посреди записи). Файл оставлен без изменений.");
    }
    EXPECT_EQ(Contents(folder_ / L"Machine" / L"Registry.pol"), damaged);
    EXPECT_FALSE(fs::exists(folder_ / L"User"));
}

// OK's own encoding decides: a non-letter gives "Range check error" before any dialog, and no file.
TEST_F(ExportCommands, BadDriveLettersStopBothExportsBeforeTheDialog) {
    form_.Set(List::User, 3);
    form_.Text(Box::DriveLetters) = "A1";
    dialogs_.saveFile = PathOf(folder_ / L"a.reg");
    dialogs_.policyFolder = PathOf(folder_);
    for (UINT command : {kExportRegCommand, kExportPolicyCommand}) {
        try {
            HandleExportCommand(nullptr, command, form_, dialogs_, TargetKind::Registry);
            ADD_FAILURE() << "no error for command " << command;
        } catch (const ERangeError& e) {
            EXPECT_STREQ(e.what(), "Range check error");
        }
    }
    EXPECT_EQ(dialogs_.asked, 0);
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(ExportCommands, CancelledDialogsWriteNothing) {
    EXPECT_TRUE(HandleExportCommand(nullptr, kExportRegCommand, form_, dialogs_, TargetKind::Registry));
    EXPECT_TRUE(HandleExportCommand(nullptr, kExportPolicyCommand, form_, dialogs_, TargetKind::Registry));
    EXPECT_EQ(dialogs_.asked, 2);
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(ExportCommands, OnlyTheirOwnSystemCommandsAreTaken) {
    dialogs_.saveFile = PathOf(folder_ / L"a.reg");
    // Windows may set the low four bits of a system command.
    EXPECT_TRUE(HandleExportCommand(nullptr, kExportRegCommand | 0x2, form_, dialogs_, TargetKind::Registry));
    EXPECT_FALSE(HandleExportCommand(nullptr, SC_CLOSE, form_, dialogs_, TargetKind::Registry));
    EXPECT_FALSE(HandleExportCommand(nullptr, SC_KEYMENU, form_, dialogs_, TargetKind::Registry));
    EXPECT_EQ(dialogs_.asked, 1);
}

TEST_F(ExportCommands, WriteFailureKeepsTheEarlierFileAndSaysWhy) {
    const fs::path target = folder_ / L"locked.reg";
    std::ofstream(target, std::ios::binary) << "earlier";
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    dialogs_.saveFile = PathOf(target);
    // The error box shows what the exception says: the system's own words for a refused write.
    try {
        ExportRegFile(nullptr, form_, dialogs_, TargetKind::Registry);
        ADD_FAILURE() << "no error for a read-only file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), SystemMessage(ERROR_ACCESS_DENIED));
    }
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Contents(target), "earlier");
}

std::wstring MenuText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return text;
}

TEST(ExportMenu, ThreeItemsBelowASeparatorAtTheEnd) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"menu", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const int before = GetMenuItemCount(GetSystemMenu(window, FALSE));
    AddExportCommands(window);
    const HMENU menu = GetSystemMenu(window, FALSE);
    ASSERT_EQ(GetMenuItemCount(menu), before + 4);
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(before), MF_BYPOSITION) & MF_SEPARATOR,
              UINT{MF_SEPARATOR});
    EXPECT_EQ(GetMenuItemID(menu, before + 1), kExportRegCommand);
    EXPECT_EQ(Narrow(MenuText(menu, before + 1)), "Сохранить как REG-файл...");
    EXPECT_EQ(GetMenuItemID(menu, before + 2), kExportPolicyCommand);
    EXPECT_EQ(Narrow(MenuText(menu, before + 2)), "Сохранить для групповой политики...");
    EXPECT_EQ(GetMenuItemID(menu, before + 3), kLoadFileCommand);
    EXPECT_EQ(Narrow(MenuText(menu, before + 3)), "Загрузить из файла...");
    DestroyWindow(window);
}

TEST(PolicyBroadcast, ReachesOtherWindows) {
    const PolicyListener other;
    ASSERT_TRUE(other.Exists());
    BroadcastPolicyChange();
    EXPECT_TRUE(other.HeardPolicy());
}

// If the broadcast waited for the stuck window, this test would never end: the window is released
// only after BroadcastPolicyChange has returned.
TEST(PolicyBroadcast, ReturnsWhileAnotherWindowHangs) {
    const PolicyListener hung(PolicyListener::State::Hung);
    const PolicyListener answering;
    ASSERT_TRUE(hung.Exists() && answering.Exists());
    BroadcastPolicyChange();
    EXPECT_FALSE(hung.HeardPolicy());
    EXPECT_TRUE(answering.HeardPolicy());
}

struct SessionCase {
    const char* name;
    Chosen (*state)();
    std::optional<UINT> menuShowDelay;
    bool animation;
};

Chosen MenuDelay200() {
    Chosen chosen = AllOn();
    Named(chosen, "MenuShowDelay").text = "200";
    return chosen;
}

Chosen MenuDelayNotANumber() {
    Chosen chosen = AllOn();
    Named(chosen, "MenuShowDelay").text = "2x";
    return chosen;
}

Chosen MinAnimateOne() {
    Chosen chosen = AllOn();
    Named(chosen, "MinAnimate").text = "1";
    return chosen;
}

class SessionFromChoice : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionFromChoice, ReadsTheStoredValuesAsWindowsDoes) {
    const SessionSettings session = SessionSettingsOf(GetParam().state());
    EXPECT_EQ(session.menuShowDelay, GetParam().menuShowDelay);
    EXPECT_EQ(session.minimizeAnimation, GetParam().animation);
}

INSTANTIATE_TEST_SUITE_P(
    States, SessionFromChoice,
    ::testing::Values(SessionCase{"ClearedMeansWindowsDefaults", AllOff, 400u, true},
                      SessionCase{"EmptyDelayIsLeftAlone", AllOn, std::nullopt, false},
                      SessionCase{"DelayAndNoAnimation", MenuDelay200, 200u, false},
                      SessionCase{"DelayThatIsNoNumberIsLeftAlone", MenuDelayNotANumber, std::nullopt, false},
                      SessionCase{"StoredOneAnimates", MinAnimateOne, std::nullopt, true}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

UINT SessionMenuDelay() {
    UINT delay = 0;
    SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
    return delay;
}

bool SessionAnimates() {
    ANIMATIONINFO animation{sizeof animation, 0};
    SystemParametersInfoW(SPI_GETANIMATION, sizeof animation, &animation, 0);
    return animation.iMinAnimate != 0;
}

std::optional<std::wstring> StoredMenuDelay() {
    wchar_t text[64] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"MenuShowDelay", RRF_RT_REG_SZ, nullptr,
                     text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text);
}

// The session takes the delay and the registry keeps what OK stored; the earlier delay is put back.
TEST(Session, TakesTheMenuDelayWithoutWritingTheRegistry) {
    const UINT delay = SessionMenuDelay();
    const std::optional<std::wstring> stored = StoredMenuDelay();
    ApplyToSession({123u, SessionAnimates()});
    EXPECT_EQ(SessionMenuDelay(), 123u);
    ApplyToSession({321u, SessionAnimates()});
    EXPECT_EQ(SessionMenuDelay(), 321u);
    EXPECT_EQ(StoredMenuDelay(), stored);
    ApplyToSession({delay, SessionAnimates()});
}

// Windows keeps the session's minimise animation and answers SPI_GETANIMATION with it; Wine keeps none,
// so this runs on Windows only (the Wine run leaves out every test named so). What the program hands
// the system is checked everywhere by the next test.
TEST(Session, TakesTheMinimizeAnimation_OnWindowsOnly) {
    const bool animates = SessionAnimates();
    ApplyToSession({std::nullopt, !animates});
    EXPECT_EQ(SessionAnimates(), !animates);
    ApplyToSession({std::nullopt, animates});
    EXPECT_EQ(SessionAnimates(), animates);
}

// Each call ApplyToSession makes, as SystemParametersInfoW would receive it.
std::vector<std::string> handedToSystem;

BOOL WINAPI RecordSystemParameters(UINT action, UINT param, void* value, UINT flags) {
    std::string call = action == SPI_SETMENUSHOWDELAY ? "SPI_SETMENUSHOWDELAY"
                       : action == SPI_SETANIMATION   ? "SPI_SETANIMATION"
                                                      : "action " + std::to_string(action);
    call += "(" + std::to_string(param) + ", ";
    if (value == nullptr) {
        call += "null";
    } else if (action == SPI_SETANIMATION) {
        const auto* animation = static_cast<const ANIMATIONINFO*>(value);
        call += "{" + std::to_string(animation->cbSize) + ", " + std::to_string(animation->iMinAnimate) + "}";
    } else {
        call += "a pointer";
    }
    handedToSystem.push_back(call + ", " + std::to_string(flags) + ")");
    return TRUE;
}

struct HandedCase {
    const char* name;
    Chosen (*state)();
    std::vector<std::string> calls;
};

void PrintTo(const HandedCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionHandedOver : public ::testing::TestWithParam<HandedCase> {};

// From the chosen values to the system's parameters: ANIMATIONINFO is two 4-byte fields, its size is
// given twice, and no call asks the system to store the value (flags 0, no SPIF_UPDATEINIFILE).
TEST_P(SessionHandedOver, TheSystemGetsTheDelayAndTheAnimationForTheSessionOnly) {
    handedToSystem.clear();
    ApplyToSession(SessionSettingsOf(GetParam().state()), &RecordSystemParameters);
    EXPECT_EQ(handedToSystem, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    States, SessionHandedOver,
    ::testing::Values(
        HandedCase{"ClearedMeansDefaultDelayAndAnimation",
                   AllOff,
                   {"SPI_SETMENUSHOWDELAY(400, null, 0)", "SPI_SETANIMATION(8, {8, 1}, 0)"}},
        HandedCase{"DelayAndNoAnimation",
                   MenuDelay200,
                   {"SPI_SETMENUSHOWDELAY(200, null, 0)", "SPI_SETANIMATION(8, {8, 0}, 0)"}},
        HandedCase{"DelayThatIsNoNumberIsNotHanded", MenuDelayNotANumber, {"SPI_SETANIMATION(8, {8, 0}, 0)"}},
        HandedCase{"StoredOneAnimates", MinAnimateOne, {"SPI_SETANIMATION(8, {8, 1}, 0)"}}),
    [](const ::testing::TestParamInfo<HandedCase>& info) { return std::string(info.param.name); });

// The program's own window: the exports sit in its system menu, and OK tells the other windows.
class ProgramWindow : public regtweak::test::WindowTest {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / (L"окно-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        regtweak::test::WindowTest::TearDown();
        fs::remove_all(folder_);
    }

    fs::path folder_;
};

TEST_F(ProgramWindow, SystemMenuExportSavesTheWindowsStateAndWritesNoRegistry) {
    exportCommands_ = true;
    Open();
    const std::vector<std::string> before = store_.Snapshot();
    Form().SetChecked(List::User, 0, true);
    dialogs_.saveFile = Narrow((folder_ / L"state.reg").wstring());
    SendMessageW(Form().Handle(), WM_SYSCOMMAND, kExportRegCommand, 0);
    Pump();
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_NE(Contents(folder_ / L"state.reg").find(Utf16Le(u"\"NoClose\"=dword:00000001\r\n")),
              std::string::npos);

    dialogs_.policyFolder = Narrow(folder_.wstring());
    SendMessageW(Form().Handle(), WM_SYSCOMMAND, kExportPolicyCommand, 0);
    Pump();
    EXPECT_TRUE(fs::exists(folder_ / L"User" / L"Registry.pol"));
    EXPECT_TRUE(fs::exists(folder_ / L"Machine" / L"Registry.pol"));
    EXPECT_EQ(store_.Snapshot(), before);
    EXPECT_FALSE(quit_);
}

const std::string kExplorerKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// "Загрузить из файла..." below the exports: what the file states is shown, every other setting keeps
// its mark, and nothing is written until OK.
TEST_F(ProgramWindow, SystemMenuLoadsAFileIntoTheWindowAndOkWritesIt) {
    exportCommands_ = true;
    store_.PutValue(std::string("HKCU") + kExplorerKey, "NoClose", kRegDword, DwordData(1));
    Open();
    const HMENU menu = GetSystemMenu(Form().Handle(), FALSE);
    EXPECT_NE(GetMenuState(menu, kLoadFileCommand, MF_BYCOMMAND), static_cast<UINT>(-1));
    const fs::path file = folder_ / L"класс.reg";
    std::ofstream(file, std::ios::binary)
        << "\xFF\xFE"
        << Utf16Le(
               u"Windows Registry Editor Version 5.00\r\n\r\n"
               u"[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
               u"\"NoRun\"=dword:00000001\r\n\"NoDrives\"=dword:00000005\r\n\"Чужое\"=dword:00000007\r\n");
    const std::vector<std::string> before = store_.Snapshot();
    dialogs_.fileToLoad = Narrow(file.wstring());
    SendMessageW(Form().Handle(), WM_SYSCOMMAND, kLoadFileCommand, 0);
    Pump();
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_TRUE(Form().Checked(List::User, 0));  // NoClose: not in the file, so as loaded
    EXPECT_TRUE(Form().Checked(List::User, 9));  // NoRun
    EXPECT_EQ(Form().BoxText(Box::DriveLetters), "AC");
    EXPECT_EQ(store_.Snapshot(), before);
    ASSERT_EQ(dialogs_.told.size(), 1u);
    EXPECT_NE(dialogs_.told[0].find("пропущены: 1"), std::string::npos) << dialogs_.told[0];

    Click(Control::BitBtn1);
    EXPECT_EQ(store_.GetValue(std::string("HKCU") + kExplorerKey, "NoClose")->data, DwordData(1));
    EXPECT_EQ(store_.GetValue(std::string("HKCU") + kExplorerKey, "NoRun")->data, DwordData(1));
}

// A file of none of the settings (another program's) is said, and the window stays as it was.
TEST_F(ProgramWindow, AFileOfNoneOfTheSettingsChangesNothingInTheWindow) {
    exportCommands_ = true;
    store_.PutValue(std::string("HKCU") + kExplorerKey, "NoClose", kRegDword, DwordData(1));
    Open();
    Form().SetChecked(List::User, 2, true);  // a change not yet written, kept too
    const fs::path file = folder_ / L"other.reg";
    std::ofstream(file, std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\Vendor]\r\n\"Setting\"=dword:1\r\n";
    dialogs_.fileToLoad = Narrow(file.wstring());
    SendMessageW(Form().Handle(), WM_SYSCOMMAND, kLoadFileCommand, 0);
    Pump();
    EXPECT_TRUE(dialogs_.errors.empty());
    ASSERT_EQ(dialogs_.told.size(), 1u);
    EXPECT_NE(dialogs_.told[0].find("ни об одной из настроек"), std::string::npos) << dialogs_.told[0];
    EXPECT_NE(dialogs_.told[0].find("other.reg"), std::string::npos) << dialogs_.told[0];
    for (int i = 0; i < static_cast<int>(kUserSettingCount); ++i)
        EXPECT_EQ(Form().Checked(List::User, i), i == 0 || i == 2) << i;
}

TEST_F(ProgramWindow, ARefusedFileOrAKeptChangeLeavesTheWindowAsItWas) {
    exportCommands_ = true;
    Open();
    Form().SetChecked(List::User, 2, true);
    const fs::path file = folder_ / L"bad.reg";
    std::ofstream(file, std::ios::binary) << "Windows Registry Editor Version 5.00\r\n\r\n"
                                             "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                                             "\"MenuShowDelay\"=\"fast\"\r\n";
    dialogs_.fileToLoad = Narrow(file.wstring());
    SendMessageW(Form().Handle(), WM_SYSCOMMAND, kLoadFileCommand, 0);
    Pump();
    ASSERT_EQ(dialogs_.errors.size(), 1u);
    EXPECT_NE(dialogs_.errors[0].find("строка 4"), std::string::npos) << dialogs_.errors[0];
    EXPECT_NE(dialogs_.errors[0].find("MenuShowDelay"), std::string::npos) << dialogs_.errors[0];
    EXPECT_TRUE(Form().Checked(List::User, 2));

    // The window was changed: a "no" to the discard question keeps the change.
    std::ofstream(file, std::ios::binary) << "Windows Registry Editor Version 5.00\r\n";
    dialogs_.yesToQuestions = false;
    SendMessageW(Form().Handle(), WM_SYSCOMMAND, kLoadFileCommand, 0);
    Pump();
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_TRUE(Form().Checked(List::User, 2));
    EXPECT_TRUE(dialogs_.told.empty());
}

TEST_F(ProgramWindow, WithoutTheExportCommandsTheSystemMenuIsLeftAlone) {
    Open();
    const HMENU menu = GetSystemMenu(Form().Handle(), FALSE);
    EXPECT_EQ(GetMenuState(menu, kExportRegCommand, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(ProgramWindow, OkTellsOtherWindowsAndStillEndsWhenOneHangs) {
    const PolicyListener hung(PolicyListener::State::Hung);
    const PolicyListener answering;
    ASSERT_TRUE(hung.Exists() && answering.Exists());
    Open();
    Form().SetChecked(List::User, 0, true);
    Click(Control::BitBtn1);
    EXPECT_TRUE(answering.HeardPolicy());
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Данные были успешно сохранены"});
    EXPECT_TRUE(quit_);
}

// The Windows dialogs behind the two menu items: their libraries are loaded when first asked for, and
// each dialog opens and answers a cancel with no path. A watcher closes whatever window the dialog shows.
class RealDialog : public ::testing::TestWithParam<bool> {};

TEST_P(RealDialog, OpensAndCancelsWithNoPath) {
    std::atomic<bool> done{false};
    std::atomic<int> closed{0};
    std::thread watcher([&] {
        std::pair<DWORD, std::atomic<int>*> search{GetCurrentProcessId(), &closed};
        while (!done) {
            EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    DWORD owner = 0;
                    GetWindowThreadProcessId(window, &owner);
                    auto& [process, closed] = *reinterpret_cast<std::pair<DWORD, std::atomic<int>*>*>(data);
                    if (owner == process && IsWindowVisible(window)) {
                        PostMessageW(window, WM_CLOSE, 0, 0);
                        ++*closed;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            Sleep(50);
        }
    });
    Win32Dialogs dialogs("Regtweak");
    std::optional<std::string> chosen;
    if (GetParam()) {
        const FileDialogRequest request{
            FileDialogRequest::Mode::Save, {{"Файлы реестра (*.reg)", "*.reg"}}, {}, "reg"};
        const OpenDialogResult result = dialogs.ChooseFiles(nullptr, request);
        EXPECT_EQ(result.outcome, OpenDialogResult::Outcome::Cancelled);
        if (!result.paths.empty()) chosen = result.paths.front();
    } else {
        chosen = dialogs.ChooseFolder(nullptr, "Папка объекта групповой политики");
    }
    done = true;
    watcher.join();
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_GT(closed.load(), 0) << "no dialog window was shown";
}

INSTANTIATE_TEST_SUITE_P(Exports, RealDialog, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "RegFile" : "PolicyFolder"; });

}  // namespace
}  // namespace regtweak::testing
