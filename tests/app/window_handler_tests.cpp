// What the handlers do to the window: descriptions, value editors, check toggling, the key filters in
// the boxes, and the allowed-programs list with its file-open dialog.
#include <windows.h>

#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "app/window/check_list.h"
#include "app/window/descriptions.h"
#include "tests/support/documented_settings.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

using Editors = std::vector<Control>;

// Both lists are walked in one window, so a text left over from the previous selection would also
// fail here.
TEST_F(WindowTest, SelectingAnItemShowsItsDescription) {
    Open();
    // Against the documentation's texts, not the table the pane is filled from.
    for (const testing::DocumentedSetting& d : testing::kDocumentedSettings) {
        // A list name other than "User" is taken as the second list, so a documented entry must be
        // spelled exactly "User" to be looked up there.
        Select(d.list == "User" ? Control::User : Control::Users, d.index);
        EXPECT_EQ(Text(Control::Memo1), d.description) << d.list << " " << d.index;
    }
}

TEST_F(WindowTest, ArrowKeysRaiseTheClickEventAtEveryStep) {
    // Stored before Open, since the window is given the store when it is constructed. The data is
    // zero, yet item 3 is expected to be marked: the value being present is enough.
    store_.PutValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", "NoDrives",
                    kRegDword, DwordData(0));
    Open();
    ASSERT_TRUE(Form().Checked(List::User, 3));
    // PressKey posts to whatever has the focus, so without this the arrow keys would go to another
    // control.
    ASSERT_EQ(GetFocus(), Get(Control::User));
    // No item is current at the start, so the first press lands on index 0. Five presses step onto
    // the marked item 3 and off it again, so Edit1 has to appear at index 3 and be gone at index
    // 4.
    for (int index = 0; index < 5; ++index) {
        PressKey(VK_DOWN);
        EXPECT_EQ(CurrentIndex(Control::User), index);
        EXPECT_EQ(Text(Control::Memo1), DescriptionOf(List::User, index));
        EXPECT_EQ(VisibleEditors(), index == 3 ? Editors{Control::Edit1} : Editors{}) << index;
    }
}

TEST_F(WindowTest, TheOtherListTakesThePaneAndUserKeepsItsSelection) {
    Open();
    Select(Control::User, 7);
    Select(Control::Users, 0);
    EXPECT_EQ(Text(Control::Memo1), DescriptionOf(List::Users, 0));
    EXPECT_EQ(CurrentIndex(Control::User), 7);
    SetFocus(Get(Control::User));
    // The handler is called directly, with no new selection made, so the text can only come from
    // index 7, which the list kept while the other one was in use.
    Form().UserClick();
    EXPECT_EQ(Text(Control::Memo1), DescriptionOf(List::User, 7));
}

struct Selection {
    Control list;
    int index;
};

// Marks name a list by List and selections by Control, because SetChecked and Select take
// different types. The selections run in order and only the state after the last one is compared.
// The expected editors must be given in the order VisibleEditors looks at them (Edit1, ListBox1,
// Button1, Button2, Edit2, Edit3), as vectors compare element by element.
struct VisibilityCase {
    const char* name;
    std::vector<std::pair<List, int>> marked;
    std::vector<Selection> selections;
    Editors visible;
};

class EditorVisibilityTest : public WindowTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(EditorVisibilityTest, TheSelectedMarkedItemShowsItsEditorAlone) {
    Open();
    // Marks go in before the selections, because it is the selection's click event that brings the
    // editors up to date.
    for (const auto& [list, index] : GetParam().marked) Form().SetChecked(list, index, true);
    for (const Selection& s : GetParam().selections) Select(s.list, s.index);
    EXPECT_EQ(VisibleEditors(), GetParam().visible);
}

// In UsersHidesUserEditors both items 15 and 0 are marked; selecting User 15 shows the program
// list and its buttons, then selecting Users 0 must leave Edit2 alone. The lambda turns each name
// into part of a test name, so names must be unique and contain only characters that GoogleTest
// accepts there.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorVisibilityTest,
    ::testing::Values(
        VisibilityCase{"DrivesMarked", {{List::User, 3}}, {{Control::User, 3}}, {Control::Edit1}},
        VisibilityCase{"DrivesClear", {}, {{Control::User, 3}}, {}},
        VisibilityCase{"ProgramsMarked",
                       {{List::User, 15}},
                       {{Control::User, 15}},
                       {Control::ListBox1, Control::Button1, Control::Button2}},
        VisibilityCase{"ProgramsClear", {}, {{Control::User, 15}}, {}},
        VisibilityCase{"MenuDelayMarked", {{List::User, 24}}, {{Control::User, 24}}, {Control::Edit3}},
        VisibilityCase{"TimeoutMarked", {{List::Users, 0}}, {{Control::Users, 0}}, {Control::Edit2}},
        VisibilityCase{"TimeoutClear", {}, {{Control::Users, 0}}, {}},
        VisibilityCase{
            "OtherItemHidesDrives", {{List::User, 3}}, {{Control::User, 3}, {Control::User, 5}}, {}},
        VisibilityCase{"UsersHidesUserEditors",
                       {{List::User, 15}, {List::Users, 0}},
                       {{Control::User, 15}, {Control::Users, 0}},
                       {Control::Edit2}},
        VisibilityCase{"UserHidesTimeout",
                       {{List::User, 3}, {List::Users, 0}},
                       {{Control::Users, 0}, {Control::User, 3}},
                       {Control::Edit1}}),
    [](const ::testing::TestParamInfo<VisibilityCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, DoubleClickTogglesTheMarkAndTheEditorKeepsItsText) {
    Open();
    Select(Control::User, 3);
    // The double click carries no index of its own; it acts on the item that Select made current.
    DoubleClick(Control::User);
    EXPECT_TRUE(Form().Checked(List::User, 3));
    EXPECT_EQ(VisibleEditors(), Editors{Control::Edit1});
    Form().SetBoxText(Box::DriveLetters, "AC");

    DoubleClick(Control::User);
    EXPECT_FALSE(Form().Checked(List::User, 3));
    EXPECT_TRUE(VisibleEditors().empty());
    // Clearing the mark only hides the box: its text is still readable and would be there again if
    // the item were marked anew.
    EXPECT_EQ(Form().BoxText(Box::DriveLetters), "AC");
    EXPECT_EQ(Text(Control::Memo1), DescriptionOf(List::User, 3));
}

TEST_F(WindowTest, DoubleClickWithoutCurrentItemShowsTheIndexErrorAndChangesNothing) {
    Open();
    // Gives the window a visible editor, so that an update of the editors in the failing handler
    // would be noticed.
    Form().SetChecked(List::User, 3, true);
    Select(Control::User, 3);
    ASSERT_EQ(VisibleEditors(), Editors{Control::Edit1});

    // Nothing was ever selected in Users, so its current index is LB_ERR, which is the -1 in the
    // message.
    DoubleClick(Control::Users);
    EXPECT_EQ(dialogs_.errors, std::vector<std::string>{"List index out of bounds (-1)"});
    EXPECT_FALSE(Form().Checked(List::Users, 0));
    // The editors were not brought up to date: the focus left User, yet Edit1 stays.
    EXPECT_EQ(VisibleEditors(), Editors{Control::Edit1});
    EXPECT_TRUE(IsWindow(Form().Handle()));
    // Pump adds to this flag and does not clear it, so a request to end in an earlier pump of the
    // test would show here too.
    EXPECT_FALSE(quit_);
}

TEST_F(WindowTest, SpaceAndTheCheckSquareFlipMarksWithoutAnyHandler) {
    Open();
    Form().SetChecked(List::User, 3, true);
    Select(Control::User, 3);
    ASSERT_EQ(VisibleEditors(), Editors{Control::Edit1});

    // The list flips the mark itself and no click event follows, so Edit1 stays visible although
    // item 3 is now clear.
    PressKey(VK_SPACE);
    EXPECT_FALSE(Form().Checked(List::User, 3));
    EXPECT_EQ(VisibleEditors(), Editors{Control::Edit1});
    EXPECT_EQ(Text(Control::Memo1), DescriptionOf(List::User, 3));

    RECT row{};
    // The square is worked out from the item's real rectangle, so the press hits its middle
    // whatever the row height is.
    SendMessageW(Get(Control::User), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    const RECT square = CheckSquareRect(row);
    const LPARAM at = MAKELPARAM((square.left + square.right) / 2, (square.top + square.bottom) / 2);
    // Press and release are both queued before Pump, so the release is already waiting when the
    // list handles the press.
    PostMessageW(Get(Control::User), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(Get(Control::User), WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_TRUE(Form().Checked(List::User, 1));
    // Still clear from the space key: the mouse flipped item 1 and nothing else.
    EXPECT_FALSE(Form().Checked(List::User, 3));

    // A press on the caption, beside the square, selects without flipping.
    const LPARAM caption = MAKELPARAM(row.left + 200, (row.top + row.bottom) / 2 + (row.bottom - row.top));
    PostMessageW(Get(Control::User), WM_LBUTTONDOWN, MK_LBUTTON, caption);
    PostMessageW(Get(Control::User), WM_LBUTTONUP, 0, caption);
    Pump();
    // The point was one row height below the middle of item 1. With item 1 from 16 to 32, that is
    // 24 + 16 = 40, inside item 2.
    EXPECT_EQ(CurrentIndex(Control::User), 2);
    EXPECT_FALSE(Form().Checked(List::User, 2));
    EXPECT_EQ(Text(Control::Memo1), DescriptionOf(List::User, 2));
}

struct TypingCase {
    const char* name;
    Control box;
    std::wstring_view typed;
    std::string_view kept;
};

class KeyFilterTest : public WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(KeyFilterTest, TypedCharactersPassTheBoxFilter) {
    Open();
    // The box is hidden until its item is marked and selected, so it is shown by hand before it is
    // given the focus.
    ShowWindow(Get(GetParam().box), SW_SHOW);
    SetFocus(Get(GetParam().box));
    // Each character is handled before the next is posted, so the filter sees the text as the
    // earlier ones left it.
    for (wchar_t c : GetParam().typed) TypeChar(Get(GetParam().box), c);
    EXPECT_EQ(Text(GetParam().box), GetParam().kept);
    EXPECT_TRUE(Visible(GetParam().box));
}

// "AaB1A C" gives "ABC": the small a, the digit, the second A and the space add nothing. In
// "CA\bAD" the backspace removes the A, so the A typed next is no longer a repeat and is kept,
// giving "CAD". The number boxes keep digits only, repeats and leading zeros included: "0400x"
// gives "0400".
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFilterTest,
    ::testing::Values(TypingCase{"DriveLetters", Control::Edit1, L"AaB1A C", "ABC"},
                      TypingCase{"DriveLettersBackspace", Control::Edit1, L"CA\bAD", "CAD"},
                      TypingCase{"DriveLettersControlKeys", Control::Edit1, L"A\r\x1b\x16\x18Z", "AZ"},
                      TypingCase{"Timeout", Control::Edit2, L"1-2+a 3,0", "1230"},
                      TypingCase{"TimeoutBackspace", Control::Edit2, L"12\b\b7", "7"},
                      TypingCase{"MenuDelay", Control::Edit3, L"0400x", "0400"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AddAppendsTheChosenFilesInDialogOrder) {
    Open();
    Form().AppendProgram("C:\\old.exe");
    // One answer is used up by each click on Button1, in this order.
    dialogs_.answers = {Chosen({"C:\\Tools\\c.exe", "C:\\Tools\\a.com", "C:\\Tools\\b.exe"}),
                        Chosen({"C:\\old.exe"}),
                        {OpenDialogResult::Outcome::Cancelled, {}, 0},
                        Chosen({"Z:\\Программы\\тест.exe"})};
    Click(Control::Button1);
    // The chosen files follow the entry already there and are not sorted: c.exe stays ahead of
    // a.com.
    EXPECT_EQ(Form().Programs(), (std::vector<std::string>{"C:\\old.exe", "C:\\Tools\\c.exe",
                                                           "C:\\Tools\\a.com", "C:\\Tools\\b.exe"}));
    Click(Control::Button1);  // already listed: added again
    Click(Control::Button1);  // cancelled: nothing changes
    // One old entry, three from the first choice and one from the second make five; the cancelled
    // dialog adds none.
    EXPECT_EQ(Form().Programs().size(), 5u);
    EXPECT_EQ(Form().Programs().back(), "C:\\old.exe");
    Click(Control::Button1);
    EXPECT_EQ(Form().Programs().back(), "Z:\\Программы\\тест.exe");
    // Each opening starts with the first file of the last choice that was not cancelled.
    EXPECT_EQ(dialogs_.openedWith,
              (std::vector<std::string>{"", "C:\\Tools\\c.exe", "C:\\old.exe", "C:\\old.exe"}));
    EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(WindowTest, ANonAsciiProgramPathSurvivesTheRegistryAndComesBack) {
    Open();
    // Cyrillic, an umlaut and Chinese in one path: a conversion through a common ANSI code page
    // would lose some of them.
    const std::string path = "C:\\Программы\\Ärger – 測試.exe";
    dialogs_.answers = {Chosen({path})};
    Click(Control::Button1);
    Form().SetChecked(List::User, 15, true);
    Click(Control::BitBtn1);
    // Checked first, so that a failed save stops the test here and not at the missing value below.
    ASSERT_EQ(dialogs_.messages, std::vector<std::string>{"Данные были успешно сохранены"});
    const auto stored = store_.GetValue(
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun", "1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->data, SzData(path));

    // A new window reads it back.
    form_.reset();
    // With the form gone, Pump empties the thread's queue, a quit message included, so nothing of
    // the old window reaches the new one. The store belongs to the fixture and keeps its values.
    Pump();
    Open();
    EXPECT_TRUE(Form().Checked(List::User, 15));
    EXPECT_EQ(Form().Programs(), std::vector<std::string>{path});
}

TEST_F(WindowTest, AFailedDialogSaysSoWithItsCode) {
    Open();
    dialogs_.answers = {{OpenDialogResult::Outcome::Failed, {}, 0x3003}};
    Click(Control::Button1);
    // Stops the test before errors[0] is read from an empty vector.
    ASSERT_EQ(dialogs_.errors.size(), 1u);
    EXPECT_NE(dialogs_.errors[0].find("0x3003"), std::string::npos) << dialogs_.errors[0];
    EXPECT_TRUE(Form().Programs().empty());
}

// Stands in for a list box that is out of space once it holds one entry. The count request passes
// through this procedure too, but goes straight on to the default handling, so it does not
// recurse.
LRESULT CALLBACK RefuseSecondEntry(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    if (message == LB_ADDSTRING && SendMessageW(list, LB_GETCOUNT, 0, 0) >= 1) return LB_ERRSPACE;
    return DefSubclassProc(list, message, wParam, lParam);
}

TEST_F(WindowTest, AnEntryTheListRefusesStopsTheAddAndKeepsWhatCameBefore) {
    Open();
    SetWindowSubclass(Get(Control::ListBox1), RefuseSecondEntry, 1, 0);
    dialogs_.answers = {Chosen({"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"})};
    Click(Control::Button1);
    RemoveWindowSubclass(Get(Control::ListBox1), RefuseSecondEntry, 1);
    // a.exe finds the list empty and goes in, and b.exe is refused. A single error and no c.exe
    // show that the add ended there.
    EXPECT_EQ(dialogs_.errors, std::vector<std::string>{"Unable to insert a line."});
    EXPECT_EQ(Form().Programs(), std::vector<std::string>{"C:\\a.exe"});
}

TEST_F(WindowTest, DeleteRemovesTheSelectedEntryOnly) {
    Open();
    for (const char* p : {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"}) Form().AppendProgram(p);
    // No entry is selected yet, so this click must remove nothing and, as checked at the end,
    // raise no error.
    Click(Control::Button2);
    EXPECT_EQ(Form().Programs().size(), 3u);

    SendMessageW(Get(Control::ListBox1), LB_SETCURSEL, 1, 0);
    Click(Control::Button2);
    EXPECT_EQ(Form().Programs(), (std::vector<std::string>{"C:\\a.exe", "C:\\c.exe"}));
    EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(WindowTest, EnterOnAFocusedButtonClicksThatButton) {
    Open();
    Form().SetChecked(List::User, 15, true);
    // Makes Button2 visible, so that it can hold the focus when Enter is pressed.
    Select(Control::User, 15);
    Form().AppendProgram("C:\\a.exe");
    SendMessageW(Get(Control::ListBox1), LB_SETCURSEL, 0, 0);
    SetFocus(Get(Control::Button2));
    PressKey(VK_RETURN);
    EXPECT_TRUE(Form().Programs().empty());
    // Enter went to the focused button alone; it did not also end the program.
    EXPECT_FALSE(quit_);
}

}  // namespace
}  // namespace regtweak::test
