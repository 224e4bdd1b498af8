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

}  // namespace
}  // namespace regtweak::testing
