// A run without a window over a memory registry: what /apply, /restore and /save write, the exit status
// of each ending, the messages and the log. The files are real files in a scratch folder; the target is a
// fake over the memory store, so nothing of the real registry is touched. What Wine cannot show (a
// file's security, a reparse point, a session nobody sees) comes from fakes that answer as Windows does.

#include "app/batch/batch_run.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/start/command_line.h"

#include "platform/registry/memory_store.h"
#include "platform/text/win32_text.h"

namespace regtweak::testing {
namespace {

namespace fs = std::filesystem;

const std::string kExplorer = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const std::string kDesktop = "HKCU\\Control Panel\\Desktop";
const std::string kControl = "HKLM\\SYSTEM\\CurrentControlSet\\Control";

// Another profile's registry: no session effects, and a count of how often it was opened and let go of.
class FakeTarget final : public Target {
public:
    explicit FakeTarget(MemoryStore& store) : store_(store) {}
    std::string Id() const override { return "S-1-5-21-1-2-3-1001"; }
    std::string Caption() const override { return "Для пользователя \"pupil\""; }
    bool SessionEffects() const override { return false; }
    std::string Warning() const override { return warning; }
    RegistryStore& Open() override { return store_; }
    std::string Close() noexcept override { return {}; }

    std::string warning;

private:
    MemoryStore& store_;
};

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / (L"пакет-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Every profile has them, and OK never makes them.
        store_.PutKey(kDesktop);
        store_.PutKey(kDesktop + "\\WindowMetrics");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const wchar_t* name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return Narrow((folder_ / name).wstring());
    }

    BatchSystem System() {
        return {.start = {.isUserAdmin = [this] { return admin_; },
                          .unloadAbandoned = [] { return std::vector<std::string>{}; },
                          .openTarget = [this](const UserTarget& wanted) -> std::unique_ptr<Target> {
                              opened_.push_back(wanted);
                              auto target = std::make_unique<FakeTarget>(store_);
                              target->warning = warning_;
                              return target;
                          }},
                .runsAsLocalSystem = [this] { return system_; },
                .session = [this] { return session_; },
                .fileSecurity =
                    [this](const std::string& path) {
                        asked_.push_back(path);
                        const auto found = security_.find(path);
                        return found == security_.end() ? kAdministratorsOnly : found->second;
                    },
                .accountName =
                    [](const std::string& sid) { return sid == kUsers ? "BUILTIN\\Пользователи" : sid; },
                .windowsVersion = [this] { return windows_; },
                .log = {.open = openLog_,
                        .now = [] { return std::string("2027-01-04T05:30:00+03:00"); },
                        .computer = "PC-12"},
                .showMessage = [this](const std::string& text) { shown_ += text; },
                .said = [this](const std::string& text) { said_ += text + "\n"; }};
    }

    std::optional<int> Started(const std::vector<std::string>& args) {
        return RunWithoutWindow(ParseStartRequest(args), System());
    }

    int Run(const std::vector<std::string>& args) {
        const std::optional<int> status = Started(args);
        EXPECT_TRUE(status.has_value());
        return status.value_or(-1);
    }

    std::string Read(const fs::path& path) const {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::string LogPath() const { return Narrow((folder_ / L"журнал.log").wstring()); }

    static constexpr char kUsers[] = "S-1-5-32-545";
    // What C:\ProgramData\RegTweak holds once made by the documented icacls line.
    inline static const FileSecurityAnswer kAdministratorsOnly{
        ObjectSecurity{"S-1-5-32-544",
                       std::vector<AccessEntry>{{AccessEntry::Kind::Allow, "S-1-5-32-544", 0x1F01FF, false},
                                                {AccessEntry::Kind::Allow, "S-1-5-18", 0x1F01FF, false}}},
        ObjectSecurity{"S-1-5-32-544",
                       std::vector<AccessEntry>{{AccessEntry::Kind::Allow, "S-1-5-32-544", 0x1F01FF, false}}},
        {}};

    std::vector<std::string> ValueLines() const {
        std::vector<std::string> lines = store_.Snapshot();
        std::erase_if(lines, [](const std::string& line) { return line.find(" : [") == std::string::npos; });
        return lines;
    }

    fs::path folder_;
    MemoryStore store_;
    bool admin_ = true;
    bool system_ = false;
    SessionFacts session_;
    std::map<std::string, FileSecurityAnswer> security_;  // by full path; the rest as kAdministratorsOnly
    std::vector<std::string> asked_;
    std::function<OpenedLog(const std::wstring&)> openLog_ = &OpenLogFile;
    std::vector<UserTarget> opened_;
    std::string said_;
    std::string shown_;
    std::string warning_;                 // what the target warns of, as a policy the domain turned off does
    WindowsVersion windows_{6, 1, 7601};  // Windows 7 SP1, where every setting is documented to work
};

constexpr char kClassroom[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
    "\"NoRun\"=dword:00000001\r\n"
    "\"NoDriveTypeAutoRun\"=dword:000000ff\r\n"
    "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
    "\"MenuShowDelay\"=\"100\"\r\n";

// /apply is a change: what the file states is written, everything else stays; /restore is a roll-back:
// the file is the whole state, and what it does not state goes.
TEST_F(BatchRun, ApplyWritesWhatTheFileStatesAndRestoreTheWholeState) {
    store_.PutValue(kExplorer, "NoClose", kRegDword, DwordData(1));
    store_.PutValue(kControl, "WaitToKillServiceTimeout", kRegSz, SzData("5000"));
    const std::string file = Write(L"класс.reg", kClassroom);
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file}), 0) << said_;
    EXPECT_EQ(store_.GetValue(kExplorer, "NoRun")->data, DwordData(1));
    EXPECT_EQ(store_.GetValue(kDesktop, "MenuShowDelay")->data, SzData("100"));
    EXPECT_EQ(store_.GetValue(kExplorer, "NoClose")->data, DwordData(1));  // not in the file: kept
    EXPECT_EQ(store_.GetValue(kControl, "WaitToKillServiceTimeout")->data, SzData("5000"));
    EXPECT_FALSE(store_.GetValue(kExplorer, "NoDriveTypeAutoRun").has_value());
    EXPECT_NE(said_.find("пропущены: 1"), std::string::npos) << said_;
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].kind, UserTarget::Kind::Account);

    EXPECT_EQ(Run({"/user:pupil", "/restore:" + file}), 0) << said_;
    EXPECT_EQ(store_.GetValue(kExplorer, "NoRun")->data, DwordData(1));
    EXPECT_FALSE(store_.GetValue(kExplorer, "NoClose").has_value());  // not in the file: off
    EXPECT_FALSE(store_.GetValue(kControl, "WaitToKillServiceTimeout").has_value());
}

// A setting Microsoft documents as ineffective on the running Windows is named when a file sets it; the
// write itself goes on.
TEST_F(BatchRun, ASettingThisWindowsIgnoresIsNamedWhenWritten) {
    const std::string file = Write(L"класс.reg", kClassroom);
    ASSERT_EQ(Run({"/user:pupil", "/apply:" + file}), 0) << said_;
    EXPECT_EQ(said_.find("не действует"), std::string::npos) << said_;
    windows_ = {10, 0, 19045};
    said_.clear();
    ASSERT_EQ(Run({"/user:pupil", "/apply:" + file}), 0) << said_;
    EXPECT_NE(said_.find("Параметр \"Удаление команды \"Выполнить\" из меню \"Пуск\" (Windows 9x и NT)\" "
                         "записан, но в этой версии Windows он не действует (документация Microsoft)."),
              std::string::npos)
        << said_;
    EXPECT_EQ(store_.GetValue(kExplorer, "NoRun")->data, DwordData(1));
}

// The warning the window shows once after loading, such as local policies a domain turned off: a run
// says it too, and a write that succeeds still ends with status 0.
TEST_F(BatchRun, TheTargetsWarningIsSaidAndTheWriteStillSucceeds) {
    warning_ = "Политика домена отключила на этом компьютере обработку локальных групповых политик.";
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + Write(L"класс.reg", kClassroom)}), 0) << said_;
    EXPECT_NE(said_.find(warning_ + "\n"), std::string::npos) << said_;
    EXPECT_EQ(store_.GetValue(kExplorer, "NoRun")->data, DwordData(1));
}

TEST_F(BatchRun, SaveThenRestoreAfterAChangeGivesTheSavedStateBack) {
    store_.PutValue(kExplorer, "NoClose", kRegDword, DwordData(1));
    store_.PutValue(kExplorer, "NoDrives", kRegDword, DwordData(12));
    store_.PutValue(kDesktop, "MenuShowDelay", kRegSz, SzData("250"));
    for (const std::wstring backup : {L"backup.reg", L"backup"}) {
        const std::string path = Narrow((folder_ / backup).wstring());
        const std::vector<std::string> before = ValueLines();
        ASSERT_EQ(Run({"/user:pupil", "/save:" + path}), 0) << said_;
        // Loading makes the two keys it always makes, as the window's does; no value changes.
        EXPECT_EQ(ValueLines(), before);
        // A first OK makes the keys OK makes; what it writes is what was there.
        ASSERT_EQ(Run({"/user:pupil", "/restore:" + path}), 0) << said_;
        EXPECT_EQ(ValueLines(), before);
        const std::vector<std::string> saved = store_.Snapshot();
        ASSERT_EQ(Run({"/user:pupil", "/apply:" + Write(L"other.reg", kClassroom)}), 0) << said_;
        ASSERT_NE(store_.Snapshot(), saved);
        EXPECT_EQ(Run({"/user:pupil", "/restore:" + path}), 0) << said_;
        EXPECT_EQ(store_.Snapshot(), saved) << Narrow(backup);
    }
    EXPECT_TRUE(fs::exists(folder_ / L"backup" / L"User" / L"Registry.pol"));
    EXPECT_TRUE(fs::exists(folder_ / L"backup" / L"Machine" / L"Registry.pol"));
}

// A Registry.pol chosen in a folder laid out as the Group Policy export writes it brings its other half:
// the service timeout lives in Machine\Registry.pol.
TEST_F(BatchRun, AUserRegistryPolBringsTheMachineHalfAlong) {
    store_.PutValue(kExplorer, "NoClose", kRegDword, DwordData(1));
    store_.PutValue("HKLM\\SYSTEM\\CurrentControlSet\\Control", "WaitToKillServiceTimeout", kRegSz,
                    SzData("5000"));
    const std::string folder = Narrow((folder_ / L"политика").wstring());
    ASSERT_EQ(Run({"/user:pupil", "/save:" + folder}), 0) << said_;
    ASSERT_EQ(Run({"/user:pupil", "/apply:" + Write(L"other.reg", kClassroom)}), 0) << said_;
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + folder + "\\User\\Registry.pol"}), 0) << said_;
    EXPECT_EQ(store_.GetValue("HKLM\\SYSTEM\\CurrentControlSet\\Control", "WaitToKillServiceTimeout")->data,
              SzData("5000"));
    EXPECT_EQ(store_.GetValue(kExplorer, "NoClose")->data, DwordData(1));
    EXPECT_NE(said_.find("Machine\\Registry.pol"), std::string::npos) << said_;
}

TEST_F(BatchRun, ABadLineRefusesWithStatusTwoAndWritesNothing) {
    const std::vector<std::string> before = store_.Snapshot();
    const std::string file = Write(L"bad.reg", std::string(kClassroom) + "\"NoFind\"=dword:1x\r\n");
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file, "/log:" + Narrow((folder_ / L"журнал.log").wstring())}),
              2);
    EXPECT_NE(said_.find("строка 8"), std::string::npos) << said_;
    EXPECT_EQ(store_.Snapshot(), before);
    EXPECT_TRUE(opened_.empty());
    // The log has the same message, in UTF-8.
    std::ifstream log(folder_ / L"журнал.log", std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("строка 8"), std::string::npos) << logged;
}

TEST_F(BatchRun, RefusalsBeforeAnyTargetIsOpened) {
    const std::string file = Write(L"класс.reg", kClassroom);
    const std::vector<std::string> before = store_.Snapshot();
    system_ = true;
    EXPECT_EQ(Run({"/apply:" + file}), 2);
    EXPECT_NE(said_.find("SYSTEM"), std::string::npos) << said_;
    EXPECT_NE(said_.find("/policy:nonadmins"), std::string::npos) << said_;
    system_ = false;
    admin_ = false;
    EXPECT_EQ(Run({"/apply:" + file}), 2);
    admin_ = true;
    EXPECT_EQ(Run({"/apply:" + file, "/save:x.reg"}), 2);
    EXPECT_EQ(Run({"/apply:" + file, "/user:a", "/user:b"}), 2);
    EXPECT_EQ(Run({"/apply:" + Narrow((folder_ / L"нет.reg").wstring())}), 2);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(store_.Snapshot(), before) << said_;
}

TEST_F(BatchRun, AWriteThatFailsEndsWithStatusOneAndSaysWhatIsWritten) {
    store_.SetFaultHook([](const StoreCallInfo& call) {
        return call.call == StoreCall::SetValue && call.name == "MenuShowDelay" ? kAccessDenied : kSuccess;
    });
    const std::string file = Write(L"класс.reg", kClassroom);
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file}), 1);
    EXPECT_NE(said_.find("MenuShowDelay"), std::string::npos) << said_;
    EXPECT_NE(said_.find("Как в файле:"), std::string::npos) << said_;
    EXPECT_NE(said_.find("Не как в файле: MenuShowDelay"), std::string::npos) << said_;
}

TEST_F(BatchRun, WithoutAnActionTheWindowStarts) {
    EXPECT_FALSE(Started({"/user:pupil"}).has_value());
    EXPECT_FALSE(Started({}).has_value());
    EXPECT_TRUE(said_.empty()) << said_;
}

// The log an agent's owner reads: a byte-order mark once, then every line with the time and the computer,
// the target and the file named, and the exit status last. A second run appends to it.
TEST_F(BatchRun, TheLogSaysWhenWhereWhatAndHowItEnded) {
    const std::string file = Write(L"класс.reg", kClassroom);
    ASSERT_EQ(Run({"/user:pupil", "/apply:" + file, "/log:" + LogPath()}), 0) << said_;
    EXPECT_EQ(Run({"/user:pupil", "/aply:" + file, "/log:" + LogPath()}), 2);
    const std::string log = Read(folder_ / L"журнал.log");
    const std::string prefix = "2027-01-04T05:30:00+03:00 PC-12 ";
    ASSERT_TRUE(log.starts_with("\xEF\xBB\xBF" + prefix + "/apply \"" + file + "\", цель: /user:pupil.\r\n"))
        << log;
    EXPECT_EQ(log.find("\xEF\xBB\xBF", 3), std::string::npos) << "a second mark in the middle";
    EXPECT_NE(log.find("\r\n" + prefix + "Настройки из файла записаны (Для пользователя \"pupil\"):\r\n" +
                       prefix + file + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\n" + prefix + "Код завершения: 0.\r\n"), std::string::npos) << log;
    // The refused run: its reason, the list of options, each line prefixed, and its status last.
    EXPECT_NE(log.find(prefix + "Неизвестный параметр командной строки: \"/aply:" + file +
                       "\" (может быть, /apply?)\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(prefix + "/help — то же, что /?.\r\n"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\r\n" + prefix + "Код завершения: 2.\r\n")) << log;
    for (std::size_t line = 3; line < log.size(); line = log.find("\r\n", line) + 2)
        EXPECT_EQ(log.compare(line, prefix.size(), prefix), 0) << log.substr(line, 80);
}

TEST_F(BatchRun, ALogThatCannotBeOpenedEndsTheRunBeforeAnythingIsDone) {
    const std::string file = Write(L"класс.reg", kClassroom);
    const std::vector<std::string> before = store_.Snapshot();
    const std::string missing = Narrow((folder_ / L"нет-папки" / L"журнал.log").wstring());
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file, "/log:" + missing}), 2);
    EXPECT_NE(said_.find("Журнал \"" + missing + "\" не открыт: "), std::string::npos) << said_;
    EXPECT_NE(said_.find("Ничего не сделано."), std::string::npos) << said_;
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(store_.Snapshot(), before);
}

// A symbolic link or junction where the log should be: Wine makes none, so the opening answers as Windows
// does for one opened with FILE_FLAG_OPEN_REPARSE_POINT: a handle to the link, whose attributes say so.
TEST_F(BatchRun, ALogBehindAReparsePointIsRefused) {
    const std::string file = Write(L"класс.reg", kClassroom);
    const std::vector<std::string> before = store_.Snapshot();
    openLog_ = [](const std::wstring& path) {
        OpenedLog opened = OpenLogFile(path);
        opened.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        return opened;
    };
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file, "/log:" + LogPath()}), 2);
    EXPECT_NE(said_.find("точка повторной обработки"), std::string::npos) << said_;
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(store_.Snapshot(), before);
    EXPECT_EQ(Read(folder_ / L"журнал.log"), "") << "nothing is written through the link";
}

TEST_F(BatchRun, PathsAreFullAndLongerThanMaxPath) {
    // A folder path of some 300 characters, made in its \\?\ form as nothing else reaches it.
    std::wstring deep = L"\\\\?\\" + fs::absolute(folder_).wstring();
    std::replace(deep.begin(), deep.end(), L'/', L'\\');
    // std::filesystem cannot remove what is this deep: the test does, whatever it ends with.
    std::vector<std::wstring> levels;
    struct Removed {
        std::vector<std::wstring>& levels;
        ~Removed() {
            if (levels.empty()) return;
            for (const wchar_t* name : {L"\\до.reg", L"\\журнал.log"})
                DeleteFileW((levels.back() + name).c_str());
            for (std::size_t i = levels.size(); i-- > 0;) RemoveDirectoryW(levels[i].c_str());
        }
    } removed{levels};
    for (int i = 0; i < 3; ++i) {
        deep += L"\\" + std::wstring(100, static_cast<wchar_t>(L'а' + i));
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << GetLastError();
        levels.push_back(deep);
    }
    const std::string folder = Narrow(deep.substr(4));
    ASSERT_GT(folder.size(), 300u);
    store_.PutValue(kExplorer, "NoClose", kRegDword, DwordData(1));
    ASSERT_EQ(Run({"/user:pupil", "/save:" + folder + "\\до.reg", "/log:" + folder + "\\журнал.log"}), 0)
        << said_;
    ASSERT_EQ(Run({"/user:pupil", "/apply:" + Write(L"other.reg", kClassroom)}), 0) << said_;
    EXPECT_EQ(Run({"/user:pupil", "/restore:" + folder + "\\до.reg", "/log:" + folder + "\\журнал.log"}), 0)
        << said_;
    EXPECT_EQ(store_.GetValue(kExplorer, "NoClose")->data, DwordData(1));
    EXPECT_FALSE(store_.GetValue(kExplorer, "NoRun").has_value());
    EXPECT_NE(said_.find("Сохранённое состояние восстановлено"), std::string::npos) << said_;
    // A relative path is said in full, against the working folder.
    const fs::path here = fs::current_path();
    fs::current_path(folder_);
    EXPECT_EQ(Run({"/user:pupil", "/apply:нет.reg"}), 2);
    fs::current_path(here);
    EXPECT_NE(said_.find(Narrow((folder_ / L"нет.reg").wstring())), std::string::npos) << said_;
}

TEST_F(BatchRun, OptionRefusalsAndHelpEndWithTheListOfOptions) {
    EXPECT_EQ(Run({"--apply:x.reg"}), 2);
    EXPECT_NE(said_.find("Параметр начинается с одного знака"), std::string::npos) << said_;
    EXPECT_NE(said_.find("/restore:<файл> — "), std::string::npos) << said_;
    EXPECT_TRUE(opened_.empty());
    said_.clear();
    // With an output to write to (this test's own), the list goes there, never into the dialog.
    EXPECT_EQ(Run({"/?"}), 0);
    EXPECT_EQ(said_, OptionList() + "\n");
    EXPECT_EQ(shown_, "");
    EXPECT_TRUE(opened_.empty());
}

TEST_F(BatchRun, AWindowNobodyCanAnswerIsRefused) {
    const std::string listed = "/apply:<файл> — ";
    for (const SessionFacts facts : {SessionFacts{true, false, true}, SessionFacts{false, true, true},
                                     SessionFacts{false, false, false}}) {
        said_.clear();
        session_ = facts;
        EXPECT_EQ(Started({}), std::optional<int>(2));
        EXPECT_EQ(Started({"/policy:nonadmins"}), std::optional<int>(2));
        EXPECT_NE(said_.find("окно здесь никто не увидит"), std::string::npos) << said_;
        EXPECT_NE(said_.find(listed), std::string::npos) << said_;
    }
    EXPECT_TRUE(opened_.empty());
    // A run with an action needs no window.
    session_ = {false, true, false};
    EXPECT_EQ(Run({"/user:pupil", "/save:" + Narrow((folder_ / L"до.reg").wstring())}), 0) << said_;
}

// As SYSTEM, a file a standard user can change is not taken, nor a log they can forge; descriptors kept
// per file as Windows keeps them, since Wine's files have none.
TEST_F(BatchRun, AsSystemFilesOthersCanChangeAreRefused) {
    system_ = true;
    const std::string file = Write(L"класс.reg", kClassroom);
    const std::vector<std::string> before = store_.Snapshot();
    const std::vector<AccessEntry> usersWrite{{AccessEntry::Kind::Allow, kUsers, 0x00000002, false}};
    security_[file] = {ObjectSecurity{"S-1-5-32-544", usersWrite}, kAdministratorsOnly.folder, {}};
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file}), 2);
    EXPECT_NE(said_.find("Файл \"" + file +
                         "\" может изменить не только администратор: BUILTIN\\Пользователи (запись в файл)"),
              std::string::npos)
        << said_;
    EXPECT_TRUE(opened_.empty());
    // The log, through its folder: users may make it before the program does.
    said_.clear();
    security_.erase(file);
    security_[LogPath()] = {
        std::nullopt,
        ObjectSecurity{"S-1-5-32-544",
                       std::vector<AccessEntry>{{AccessEntry::Kind::Allow, kUsers, 0x00000002, false}}},
        {}};
    EXPECT_EQ(Run({"/user:pupil", "/restore:" + file, "/log:" + LogPath()}), 2);
    EXPECT_NE(said_.find("(создание файлов в папке)"), std::string::npos) << said_;
    EXPECT_FALSE(fs::exists(folder_ / L"журнал.log"));
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(store_.Snapshot(), before);
    // Only administrators: used. A share that does not say: used, and the log says so.
    said_.clear();
    security_.erase(LogPath());
    security_[file] = {std::nullopt, {}, "Запрос не поддерживается."};
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file, "/log:" + LogPath()}), 0) << said_;
    EXPECT_NE(
        Read(folder_ / L"журнал.log")
            .find("Права на \"" + file +
                  "\" прочитать не удалось (Запрос не поддерживается.): файл использован без этой проверки."),
        std::string::npos);
    EXPECT_EQ(asked_, (std::vector<std::string>{file, LogPath(), LogPath(), file}));
    // Not as SYSTEM, nobody is asked.
    system_ = false;
    asked_.clear();
    security_[file] = {ObjectSecurity{"S-1-5-32-544", usersWrite}, kAdministratorsOnly.folder, {}};
    EXPECT_EQ(Run({"/user:pupil", "/apply:" + file}), 0) << said_;
    EXPECT_TRUE(asked_.empty());
}

}  // namespace
}  // namespace regtweak::testing
