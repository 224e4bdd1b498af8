// A saved file read from disk, the step the window and the command line share: its size is judged before
// any of it is read. The files are real files in a scratch folder.

#include "app/files/saved_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/file_contents.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"
#include "settings/form_state.h"
#include "tests/support/policy_bytes.h"

namespace regtweak::testing {
namespace {

namespace fs = std::filesystem;

class SavedFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / (L"сохранённые-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// The limit is a parameter of the read: a file of exactly the limit is read, one byte more is refused
// naming its size and the limit.
TEST_F(SavedFile, AFileOverTheLimitIsRefusedByItsSize) {
    const fs::path file = folder_ / L"класс.reg";
    std::ofstream(file, std::ios::binary) << "0123456789";
    const std::string path = Narrow(file.wstring());
    EXPECT_EQ(ReadFileIfPresent(path, 10)->size(), 10u);
    try {
        ReadFileIfPresent(path, 9);
        FAIL() << "the file was read";
    } catch (const FileTooLarge& e) {
        EXPECT_EQ(e.size, 10u);
        EXPECT_EQ(e.limit, 9u);
        EXPECT_STREQ(e.what(), "в нём 10 байт, а программа читает файлы не больше 9 байт");
    }
}

// A file one byte over 64 MiB, made by moving its end and writing nothing (no data is written to disk
// for it), refused with the size and the limit before it is read; the form stays as it was.
TEST_F(SavedFile, ASavedFileOver64MiBIsRefusedBeforeItIsRead) {
    const fs::path file = folder_ / L"огромный.reg";
    {
        UniqueKernelHandle handle(
            CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(handle.get(), INVALID_HANDLE_VALUE);
        LARGE_INTEGER end{};
        end.QuadPart = (LONGLONG{64} << 20) + 1;
        ASSERT_TRUE(SetFilePointerEx(handle.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(handle.get()));
    }
    StateForm form;
    form.state.marks[0] = CheckMark::Checked;
    const FormState before = form.state;
    const std::string path = Narrow(file.wstring());
    try {
        LoadSavedFile(path, TargetKind::Registry, form, FileRule::StatedOnly);
        FAIL() << "the file was read";
    } catch (const SavedFileRefusal& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Файл \"" + path +
                      "\" не загружен: в нём 67108865 байт, а программа читает файлы не "
                      "больше 64 МиБ (67108864 байт).");
    }
    EXPECT_EQ(form.state, before);
}

// The step both callers share reads a file of the settings under the rule it is given.
TEST_F(SavedFile, PutsAFileUnderTheRuleItIsGiven) {
    const fs::path file = folder_ / L"norun.reg";
    std::ofstream(file, std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
           "\"NoRun\"=dword:00000001\r\n";
    const std::string path = Narrow(file.wstring());
    const std::size_t noClose = CatalogueIndexOf(List::User, 0), noRun = CatalogueIndexOf(List::User, 9);
    for (const FileRule rule : {FileRule::StatedOnly, FileRule::WholeState}) {
        StateForm form;
        form.state.marks[noClose] = CheckMark::Checked;
        const SavedFileLoad load = LoadSavedFile(path, TargetKind::Registry, form, rule);
        EXPECT_EQ(load.files, path);
        EXPECT_TRUE(load.stated[noRun]);
        EXPECT_FALSE(load.stated[noClose]);
        EXPECT_EQ(form.state.marks[noRun], CheckMark::Checked);
        EXPECT_EQ(form.state.marks[noClose],
                  rule == FileRule::StatedOnly ? CheckMark::Checked : CheckMark::Cleared);
    }
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A Group Policy folder's two halves are read as the policy's own window reads them: "MinAnimate" at "1"
// and the machine half's "**del." of the service timeout are "Отключено"; a refused entry names its half.
TEST_F(SavedFile, APolicyFolderShowsWhatTheClientDoes) {
    WriteBytes(folder_ / L"User" / L"Registry.pol",
               PolFile({{u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", 1, Sz(u"1")}}));
    WriteBytes(
        folder_ / L"Machine" / L"Registry.pol",
        PolFile({{u"SYSTEM\\CurrentControlSet\\Control", u"**del.WaitToKillServiceTimeout", 1, Marker()}}));
    const std::string path = Narrow(folder_.wstring());
    const std::size_t minAnimate = CatalogueIndexOf(List::User, 28);
    const std::size_t timeout = CatalogueIndexOf(List::Users, 0);
    const std::size_t noRun = CatalogueIndexOf(List::User, 9);
    StateForm form;
    const SavedFileLoad load = LoadSavedFile(path, TargetKind::Policy, form, FileRule::WholeState);
    EXPECT_TRUE(load.stated[minAnimate]);
    EXPECT_TRUE(load.stated[timeout]);
    EXPECT_EQ(form.state.marks[minAnimate], CheckMark::Cleared);
    EXPECT_EQ(form.state.marks[timeout], CheckMark::Cleared);
    EXPECT_EQ(form.state.marks[noRun], CheckMark::Mixed);

    // The service timeout at a word the box cannot hold: the machine's half is the file named.
    const fs::path machine = folder_ / L"Machine" / L"Registry.pol";
    WriteBytes(
        machine,
        PolFile({{u"SYSTEM\\CurrentControlSet\\Control", u"WaitToKillServiceTimeout", 1, Sz(u"soon")}}));
    const FormState before = form.state;
    try {
        LoadSavedFile(path, TargetKind::Policy, form, FileRule::WholeState);
        FAIL() << "the folder was taken";
    } catch (const SavedFileRefusal& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(Narrow(machine.wstring())), std::string::npos) << message;
        EXPECT_NE(message.find("байт 8"), std::string::npos) << message;
    }
    EXPECT_EQ(form.state, before);
}

}  // namespace
}  // namespace regtweak::testing
