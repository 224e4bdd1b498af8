// The program's title, the error box's text, and the file names read back from the open dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/open_file_names.h"
#include "app/start/application.h"
#include "platform/errors.h"

namespace regtweak {
namespace {

struct TitleCase {
    const char* name;
    std::wstring_view path;
    std::string_view title;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, FileNameCutAtFirstDotRestLowered) {
    EXPECT_EQ(ApplicationTitle(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationTitleTest,
    ::testing::Values(TitleCase{"Program", L"C:\\Tools\\RegTweak.exe", "Regtweak"},
                      TitleCase{"FirstDotCuts", L"C:\\a.b\\My.Tool.exe", "My"},
                      TitleCase{"FirstLetterKeptAsIs", L"C:\\x\\regTWEAK.EXE", "regtweak"},
                      TitleCase{"NoFolder", L"ABC.exe", "Abc"}, TitleCase{"NoDot", L"Z:\\bin\\TOOL", "Tool"},
                      TitleCase{"ForwardSlash", L"Z:/bin/Reg.exe", "Reg"},
                      TitleCase{"Cyrillic", L"C:\\П\\РЕЕСТР.exe", "Реестр"},
                      TitleCase{"LeadingDot", L"C:\\x\\.hidden", ""}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

struct ErrorTextCase {
    const char* name;
    std::string_view message;
    std::string_view shown;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorBoxTextTest, FullStopOnlyAfterCharactersSortingAfterIt) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBoxTextTest,
    ::testing::Values(
        ErrorTextCase{"Empty", "", ""},
        ErrorTextCase{"Letter", "Unable to insert a line", "Unable to insert a line."},
        ErrorTextCase{"Quote", "Failed to set data for 'NoDrives'", "Failed to set data for 'NoDrives'"},
        ErrorTextCase{"Parenthesis", "List index out of bounds (-1)", "List index out of bounds (-1)"},
        ErrorTextCase{"FullStop", "Done.", "Done."}, ErrorTextCase{"Slash", "a/", "a/."},
        ErrorTextCase{"Digit", "code 5", "code 5."}, ErrorTextCase{"Minus", "x-", "x-"},
        ErrorTextCase{"Cyrillic", "Ошибка", "Ошибка."}),
    [](const ::testing::TestParamInfo<ErrorTextCase>& info) { return std::string(info.param.name); });

class RecordingDialogs final : public Dialogs {
public:
    void ShowMessage(std::string_view) override {}
    void ShowError(std::string_view text) override { errors.emplace_back(text); }
    void Tell(HWND, std::string_view) override {}
    OpenDialogResult ChooseFiles(HWND, const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseFolder(HWND, std::string_view) override { return std::nullopt; }
    bool AskYesNo(HWND, std::string_view) override { return false; }
    std::optional<std::size_t> ChooseUser(HWND, const std::vector<std::string>&, std::size_t) override {
        return std::nullopt;
    }
    std::vector<std::string> errors;
};

TEST(RunHandler, ShowsTheMessageWithTheRuleAndTheSilentAbortNothing) {
    RecordingDialogs dialogs;
    RunHandler(dialogs, [] { throw EOutOfResources("Unable to insert a line"); });
    RunHandler(dialogs, [] { throw EAbort(); });
    RunHandler(dialogs, [] { throw ERegistryException("Failed to set data for 'NoDrives'"); });
    RunHandler(dialogs, [] {});
    EXPECT_EQ(dialogs.errors,
              (std::vector<std::string>{"Unable to insert a line.", "Failed to set data for 'NoDrives'"}));
}

TEST(SplitChosenFiles, OneFileIsTheWholePath) {
    const std::wstring buffer(L"C:\\Tools\\a.exe\0\0", 16);
    EXPECT_EQ(SplitChosenFiles(buffer, 9), (std::vector<std::wstring>{L"C:\\Tools\\a.exe"}));
}

TEST(SplitChosenFiles, SeveralFilesAreJoinedToTheFolderInDialogOrder) {
    const std::wstring buffer(L"C:\\Tools\0c.exe\0a.com\0b.exe\0\0", 28);
    EXPECT_EQ(SplitChosenFiles(buffer, 9),
              (std::vector<std::wstring>{L"C:\\Tools\\c.exe", L"C:\\Tools\\a.com", L"C:\\Tools\\b.exe"}));
}

TEST(SplitChosenFiles, RootFolderKeepsOneBackslash) {
    const std::wstring buffer(L"C:\\\0a.exe\0b.exe\0\0", 17);
    EXPECT_EQ(SplitChosenFiles(buffer, 4), (std::vector<std::wstring>{L"C:\\a.exe", L"C:\\b.exe"}));
}

TEST(SplitChosenFiles, EmptyBufferChoosesNothing) {
    EXPECT_TRUE(SplitChosenFiles(std::wstring(4, L'\0'), 0).empty());
}

}  // namespace
}  // namespace regtweak
