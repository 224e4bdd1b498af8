// A local policy in the real window: its settings in three states, stepped through by the keyboard and the
// mouse, told to a screen reader, and written by OK as the states say. The policy's files are bytes in
// memory behind a target that commits as the real one does.
#include <windows.h>

#include <oleacc.h>

#include <optional>
#include <string>
#include <vector>

#include "accessible_client.h"
#include "app/win32/system_library.h"
#include "app/window/check_list.h"
#include "app/window/descriptions.h"
#include "platform/policy/policy_store.h"
#include "settings/policy_values.h"
#include "tests/support/memory_policy_target.h"
#include "tests/support/policy_bytes.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

using testing::Bytes;
using testing::Dword;
using testing::Encoded;
using testing::Joined;
using testing::Marker;
using testing::PolFile;
using testing::PolHeader;

constexpr std::uint32_t kSz = 1, kDword = 4;
const std::u16string kExplorer = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

using testing::MemoryPolicyTarget;

class PolicyMarksTest : public WindowTest {
protected:
    void OpenPolicy() {
        startTarget_ = std::make_unique<MemoryPolicyTarget>(user_, machine_);
        Open();
    }
    CheckMark MarkOf(List list, int index) { return Form().Mark(list, index); }
    // A press on the item's check square, as the mouse gives it.
    void ClickSquare(Control list, int index) {
        RECT row{};
        SendMessageW(Get(list), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
        const RECT square = CheckSquareRect(row);
        const LPARAM at = MAKELPARAM((square.left + square.right) / 2, (square.top + square.bottom) / 2);
        PostMessageW(Get(list), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(Get(list), WM_LBUTTONUP, 0, at);
        Pump();
    }

    Bytes user_ = PolFile({
        {u"Software\\Policies\\Vendor", u"Other", kDword, Dword(7)},
        {kExplorer, u"NoRun", kDword, Dword(1)},
        {kExplorer, u"**del.NoFind", kSz, Marker()},
    });
    Bytes machine_;
};

TEST_F(PolicyMarksTest, LoadingShowsEachSettingsStateAndARegistryKeepsTwo) {
    OpenPolicy();
    EXPECT_EQ(MarkOf(List::User, 9), CheckMark::Checked);  // NoRun
    EXPECT_EQ(MarkOf(List::User, 6), CheckMark::Cleared);  // NoFind, deleted
    EXPECT_EQ(MarkOf(List::User, 0), CheckMark::Mixed);
    EXPECT_EQ(MarkOf(List::User, 24), CheckMark::Mixed);
    EXPECT_EQ(MarkOf(List::Users, 0), CheckMark::Mixed);
    EXPECT_TRUE(CheckListThreeStates(Get(Control::User)));
    EXPECT_TRUE(CheckListThreeStates(Get(Control::Users)));
}

// Space, a double-click and a press on the square step through the same cycle; the menu delay and the
// service timeout, outside the Policies keys, have no "Отключено".
TEST_F(PolicyMarksTest, EveryWayOfSwitchingStepsThroughTheStates) {
    OpenPolicy();
    struct Row {
        Control list;
        int index;
        std::vector<CheckMark> cycle;  // from Mixed
    };
    const std::vector<Row> rows = {
        {Control::User, 0, {CheckMark::Checked, CheckMark::Cleared, CheckMark::Mixed, CheckMark::Checked}},
        {Control::User, 24, {CheckMark::Checked, CheckMark::Mixed, CheckMark::Checked}},
        {Control::User, 28, {CheckMark::Checked, CheckMark::Mixed}},
        {Control::Users, 0, {CheckMark::Checked, CheckMark::Mixed, CheckMark::Checked}},
    };
    const List listOf[] = {List::User, List::Users};
    enum class Way { Space, DoubleClick, Square };
    for (const Way way : {Way::Space, Way::DoubleClick, Way::Square}) {
        for (const Row& row : rows) {
            const List list = listOf[row.list == Control::User ? 0 : 1];
            Select(row.list, row.index);
            Form().SetMark(list, row.index, CheckMark::Mixed);
            for (const CheckMark expected : row.cycle) {
                switch (way) {
                    case Way::Space:
                        TypeChar(Get(row.list), L' ');
                        break;
                    case Way::DoubleClick:
                        DoubleClick(row.list);
                        break;
                    case Way::Square:
                        ClickSquare(row.list, row.index);
                        break;
                }
                EXPECT_EQ(MarkOf(list, row.index), expected)
                    << "way " << static_cast<int>(way) << " item " << row.index;
            }
        }
    }
}

// The state is told in words under the description, in the pane and to a screen reader, and follows
// the mark however it moves.
TEST_F(PolicyMarksTest, ThePaneNamesTheStateInWords) {
    OpenPolicy();
    const std::string description = Narrow(Widen(DescriptionOf(List::User, 9)));
    Select(Control::User, 9);  // NoRun, enabled
    EXPECT_EQ(Text(Control::Memo1), description + "\r\n\r\nСостояние в этой политике: Включено");
    TypeChar(Get(Control::User), L' ');
    EXPECT_EQ(Text(Control::Memo1), description + "\r\n\r\nСостояние в этой политике: Отключено");
    DoubleClick(Control::User);
    EXPECT_EQ(Text(Control::Memo1), description + "\r\n\r\nСостояние в этой политике: Не задано");
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    BSTR text = nullptr;
    ASSERT_EQ(user->get_accDescription(Child(10), &text), S_OK);
    EXPECT_EQ(Narrow(std::wstring(text)), description + "\r\n\r\nСостояние в этой политике: Не задано");
    OleAutomationLibrary().Get<decltype(SysFreeString)>("SysFreeString")(text);
}

TEST_F(PolicyMarksTest, AValueBoxIsOnlyForWhatIsEnabled) {
    OpenPolicy();
    Select(Control::User, 3);  // NoDrives, not configured
    EXPECT_FALSE(Visible(Control::Edit1));
    // A double-click shows or hides the box at once, as for a registry's mark.
    DoubleClick(Control::User);
    EXPECT_EQ(MarkOf(List::User, 3), CheckMark::Checked);
    EXPECT_TRUE(Visible(Control::Edit1));
    DoubleClick(Control::User);
    EXPECT_EQ(MarkOf(List::User, 3), CheckMark::Cleared);
    EXPECT_FALSE(Visible(Control::Edit1));
}

TEST_F(PolicyMarksTest, AScreenReaderHearsTheStateAndWhatTheActionMakesOfIt) {
    OpenPolicy();
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    constexpr long kMarks = STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED;
    const auto state = [&](long id) {
        VARIANT value{};
        EXPECT_EQ(user->get_accState(Child(id), &value), S_OK);
        return value.lVal & kMarks;
    };
    const auto action = [&](long id) {
        BSTR text = nullptr;
        user->get_accDefaultAction(Child(id), &text);
        std::string result = text != nullptr ? Narrow(std::wstring(text)) : "<none>";
        OleAutomationLibrary().Get<decltype(SysFreeString)>("SysFreeString")(text);
        return result;
    };
    // Typed out by hand: each action names the state it leads to.
    EXPECT_EQ(state(1), STATE_SYSTEM_MIXED);  // NoClose, not configured
    EXPECT_EQ(action(1), "Установить \"Включено\"");
    EXPECT_EQ(state(10), STATE_SYSTEM_CHECKED);  // NoRun
    EXPECT_EQ(action(10), "Установить \"Отключено\"");
    EXPECT_EQ(state(7), 0);  // NoFind, disabled
    EXPECT_EQ(action(7), "Установить \"Не задано\"");
    Form().SetMark(List::User, 24, CheckMark::Checked);  // the menu delay has no "Отключено"
    EXPECT_EQ(action(25), "Установить \"Не задано\"");

    ASSERT_EQ(user->accDoDefaultAction(Child(10)), S_OK);
    EXPECT_EQ(MarkOf(List::User, 9), CheckMark::Cleared);
    EXPECT_EQ(state(10), 0);
}

TEST_F(PolicyMarksTest, OkWritesTheChangedSettingsAsTheirStatesSayAndKeepsEverythingElse) {
    OpenPolicy();
    Form().SetMark(List::User, 9, CheckMark::Cleared);  // NoRun: Отключено
    Form().SetMark(List::User, 0, CheckMark::Checked);  // NoClose: Включено
    Click(Control::BitBtn1);
    ASSERT_EQ(dialogs_.messages, std::vector<std::string>{"Данные были успешно сохранены"});
    EXPECT_EQ(user_,
              Joined({PolHeader(), Encoded({u"Software\\Policies\\Vendor", u"Other", kDword, Dword(7)}),
                      Encoded({kExplorer, u"**del.NoFind", kSz, Marker()}),
                      Encoded({kExplorer, u"NoClose", kDword, Dword(1)}),
                      Encoded({kExplorer, u"**del.NoRun", kSz, Marker()})}));
    EXPECT_TRUE(machine_.empty()) << "the machine file was made with nothing to say";
}

TEST_F(PolicyMarksTest, OkWithNothingChangedWritesNothing) {
    const Bytes before = user_;
    OpenPolicy();
    // Stepped round to where it was: no change.
    Select(Control::User, 5);
    for (int i = 0; i < 3; ++i) TypeChar(Get(Control::User), L' ');
    Click(Control::BitBtn1);
    EXPECT_EQ(user_, before);
    EXPECT_TRUE(machine_.empty());
}

}  // namespace
}  // namespace regtweak::test
