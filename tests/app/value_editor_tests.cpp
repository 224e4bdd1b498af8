// The rule that shows the value editors, and the key filters of the three boxes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/window/value_editors.h"

namespace regtweak {
namespace {

using Steps = std::vector<EditorStep>;

struct PlanCase {
    const char* name;
    bool userFocused;
    int userIndex;
    int usersIndex;
    std::set<std::pair<List, int>> marked;
    Steps expected;
};

const Steps kAllUserHidden{{Editor::Edit2, false},    {Editor::Edit1, false},   {Editor::Edit3, false},
                           {Editor::ListBox1, false}, {Editor::Button1, false}, {Editor::Button2, false}};
const Steps kUsersSideHidden{{Editor::ListBox1, false}, {Editor::Button1, false}, {Editor::Button2, false},
                             {Editor::Edit1, false},    {Editor::Edit3, false},   {Editor::Edit2, false}};

Steps With(Steps steps, Editor shown) {
    for (EditorStep& step : steps) {
        if (step.editor == shown) step.show = true;
    }
    return steps;
}
Steps WithPrograms(Steps steps) {
    return With(With(With(std::move(steps), Editor::ListBox1), Editor::Button1), Editor::Button2);
}

class PlanValueEditorsTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanValueEditorsTest, ShowsAndHidesInOrder) {
    const PlanCase& c = GetParam();
    std::vector<std::pair<List, int>> reads;
    const Steps steps = PlanValueEditors(c.userFocused, c.userIndex, c.usersIndex, [&](List list, int index) {
        reads.emplace_back(list, index);
        return c.marked.contains({list, index});
    });
    EXPECT_EQ(steps, c.expected);
    // A mark is read only where the index names an editor's setting: -1 never reaches the list.
    for (const auto& [list, index] : reads) {
        EXPECT_TRUE((list == List::User && (index == 3 || index == 15 || index == 24)) ||
                    (list == List::Users && index == 0))
            << index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanValueEditorsTest,
    ::testing::Values(
        PlanCase{"NothingSelected", true, -1, -1, {}, kAllUserHidden},
        PlanCase{"DrivesMarked", true, 3, -1, {{List::User, 3}}, With(kAllUserHidden, Editor::Edit1)},
        PlanCase{"DrivesClear", true, 3, -1, {}, kAllUserHidden},
        PlanCase{"MenuDelayMarked", true, 24, -1, {{List::User, 24}}, With(kAllUserHidden, Editor::Edit3)},
        PlanCase{"ProgramsMarked", true, 15, -1, {{List::User, 15}}, WithPrograms(kAllUserHidden)},
        PlanCase{"ProgramsClear", true, 15, 0, {{List::Users, 0}}, kAllUserHidden},
        PlanCase{"OtherItemWithDrivesMarked", true, 5, -1, {{List::User, 3}}, kAllUserHidden},
        PlanCase{"UserFocusIgnoresUsersList", true, 5, 0, {{List::Users, 0}}, kAllUserHidden},
        PlanCase{"TimeoutMarked", false, -1, 0, {{List::Users, 0}}, With(kUsersSideHidden, Editor::Edit2)},
        PlanCase{"TimeoutClear", false, 3, 0, {{List::User, 3}}, kUsersSideHidden},
        // Focus elsewhere (a box, a button) looks at the all-users list, not at the per-user one.
        PlanCase{"FocusAwayFromUserHidesItsEditors", false, 3, -1, {{List::User, 3}}, kUsersSideHidden}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    std::wstring_view text;
    wchar_t key;
    wchar_t kept;
};

class DriveLetterKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DriveLetterKeyTest, KeepsOnlyNewCapitalsAndBackspace) {
    EXPECT_EQ(FilterDriveLetterKey(GetParam().text, GetParam().key), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveLetterKeyTest,
    ::testing::Values(KeyCase{"RepeatFirst", L"AC", L'A', 0}, KeyCase{"RepeatLast", L"AC", L'C', 0},
                      KeyCase{"NewLetter", L"AC", L'B', L'B'}, KeyCase{"LowerCase", L"AC", L'b', 0},
                      KeyCase{"Digit", L"AC", L'1', 0}, KeyCase{"Blank", L"AC", L' ', 0},
                      KeyCase{"Backspace", L"AC", 8, 8}, KeyCase{"EmptyA", L"", L'A', L'A'},
                      KeyCase{"EmptyZ", L"", L'Z', L'Z'}, KeyCase{"BeforeA", L"", L'@', 0},
                      KeyCase{"AfterZ", L"", L'[', 0}, KeyCase{"Enter", L"", L'\r', 0},
                      KeyCase{"Escape", L"", 27, 0}, KeyCase{"CtrlV", L"", 22, 0},
                      KeyCase{"CyrillicA", L"", L'\u0410', 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(DriveLetterKey, EveryCapitalIsAcceptedIntoAnEmptyBox) {
    for (wchar_t c = L'A'; c <= L'Z'; ++c) EXPECT_EQ(FilterDriveLetterKey(L"", c), c);
}

TEST(DigitKey, KeepsDigitsAndBackspaceOnly) {
    for (wchar_t c = 0; c < 0x500; ++c) {
        const bool kept = c == 8 || (c >= L'0' && c <= L'9');
        EXPECT_EQ(FilterDigitKey(c), kept ? c : 0) << static_cast<int>(c);
    }
}

}  // namespace
}  // namespace regtweak
