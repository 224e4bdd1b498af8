// What a screen reader learns from the window in this process: the object each check list hands out for
// WM_GETOBJECT, the events the lists raise, and what the window paints with high contrast on.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/box_names.h"
#include "app/check_list.h"
#include "app/check_list_accessible.h"
#include "app/com_ptr.h"
#include "app/system_library.h"
#include "platform/unique_handle.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

// The object exactly as a client in this process receives it from the list's own window procedure.
ComPtr<IAccessible> ObjectOf(HWND list) {
    const LRESULT answer = SendMessageW(list, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    if (answer <= 0) return nullptr;
    IAccessible* object = nullptr;
    const auto objectFromLresult =
        AccessibilityLibrary().Get<decltype(ObjectFromLresult)>("ObjectFromLresult");
    if (FAILED(objectFromLresult(answer, IID_IAccessible, 0, reinterpret_cast<void**>(&object))))
        return nullptr;
    return ComPtr<IAccessible>(object);
}

VARIANT Child(long id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A text property of a child, freed as a client frees it; "<none>" when the object gives none.
template <typename Getter>
std::string TextOf(IAccessible& object, long id, Getter getter) {
    BSTR text = nullptr;
    (object.*getter)(Child(id), &text);
    if (text == nullptr) return "<none>";
    std::string result = Narrow(std::wstring(text));
    OleAutomationLibrary().Get<decltype(SysFreeString)>("SysFreeString")(text);
    return result;
}
std::string NameOf(IAccessible& object, long id) {
    return TextOf(object, id, &IAccessible::get_accName);
}
std::string DescriptionOfChild(IAccessible& object, long id) {
    return TextOf(object, id, &IAccessible::get_accDescription);
}
std::string DefaultActionOf(IAccessible& object, long id) {
    return TextOf(object, id, &IAccessible::get_accDefaultAction);
}

long Number(IAccessible& object, long id,
            HRESULT (STDMETHODCALLTYPE IAccessible::*getter)(VARIANT, VARIANT*)) {
    VARIANT value{};
    EXPECT_EQ((object.*getter)(Child(id), &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    return value.lVal;
}
long StateOf(IAccessible& object, long id) {
    return Number(object, id, &IAccessible::get_accState);
}
long RoleOf(IAccessible& object, long id) {
    return Number(object, id, &IAccessible::get_accRole);
}

long ChildCount(IAccessible& object) {
    long count = -1;
    EXPECT_EQ(object.get_accChildCount(&count), S_OK);
    return count;
}

// The events of this process as a screen reader's hook receives them, out of context, while the test
// pumps messages.
struct WinEvent {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
    friend bool operator==(const WinEvent& a, const WinEvent& b) {
        return std::tie(a.event, a.window, a.object, a.child) ==
               std::tie(b.event, b.window, b.object, b.child);
    }
};
void PrintTo(const WinEvent& e, std::ostream* out) {
    *out << "event 0x" << std::hex << e.event << std::dec << " window " << e.window << " object " << e.object
         << " child " << e.child;
}
std::vector<WinEvent> gEvents;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    gEvents.push_back({event, window, object, child});
}

using UniqueWinEventHook = UniqueHandle<HWINEVENTHOOK, &::UnhookWinEvent>;

class AccessibilityTest : public WindowTest {
protected:
    UniqueWinEventHook Listen(DWORD first, DWORD last) {
        gEvents.clear();
        return UniqueWinEventHook(SetWinEventHook(first, last, nullptr, RecordEvent, GetCurrentProcessId(), 0,
                                                  WINEVENT_OUTOFCONTEXT));
    }
    std::vector<WinEvent> EventsOf(DWORD event) {
        Pump();
        std::vector<WinEvent> seen;
        for (const WinEvent& e : gEvents) {
            if (e.event == event) seen.push_back(e);
        }
        return seen;
    }
};

TEST_F(AccessibilityTest, EachListIsAListOfCheckButtonsNamedByTheirCaptions) {
    Open();
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    const ComPtr<IAccessible> users = ObjectOf(Get(Control::Users));
    ASSERT_TRUE(user && users);
    EXPECT_EQ(ChildCount(*user), 29);
    EXPECT_EQ(ChildCount(*users), 1);
    EXPECT_EQ(RoleOf(*user, CHILDID_SELF), ROLE_SYSTEM_LIST);
    EXPECT_EQ(RoleOf(*user, 1), ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_EQ(RoleOf(*users, 1), ROLE_SYSTEM_CHECKBUTTON);
    // Typed out by hand, not taken from the catalogue; the two blanks before "(Windows 9x)" belong to the
    // caption.
    EXPECT_EQ(NameOf(*user, 1), "Отключение команды \"Выключить компьютер\" (Windows 9x и NT)");
    EXPECT_EQ(NameOf(*user, 4), "Скрытие дисков в Моем компьютере (Windows 9x и NT)");
    EXPECT_EQ(NameOf(*user, 27), "Отключение доступа к принтерам в Панели управления  (Windows 9x)");
    EXPECT_EQ(NameOf(*user, 29),
              "Убрать эффект анимации при сворачивании/разворачивании (Windows 2000 и XP)");
    EXPECT_EQ(NameOf(*users, 1), "Время для закрытия всех запущенных сервисов (Windows NT)");
    // Every item is named by what the list shows.
    for (long id = 1; id <= 29; ++id) {
        EXPECT_EQ(NameOf(*user, id), Narrow(ListItemText(Get(Control::User), static_cast<int>(id - 1))))
            << id;
    }
    // The list is named by its frame.
    EXPECT_EQ(NameOf(*users, CHILDID_SELF), "Для всех пользователей");
    // An id past the last item names nothing.
    BSTR none = nullptr;
    EXPECT_EQ(user->get_accName(Child(30), &none), E_INVALIDARG);
}

TEST_F(AccessibilityTest, StatesFollowTheMarksTheSelectionAndTheCaret) {
    store_.PutValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", "NoRun",
                    kRegDword, DwordData(1));
    Open();
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    const ComPtr<IAccessible> users = ObjectOf(Get(Control::Users));
    ASSERT_TRUE(user && users);
    constexpr long kAlways = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    EXPECT_EQ(StateOf(*user, 10) & (kAlways | STATE_SYSTEM_CHECKED),
              kAlways | STATE_SYSTEM_CHECKED);  // NoRun
    EXPECT_EQ(StateOf(*user, 9) & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_SELECTED), 0);

    Select(Control::User, 5);
    EXPECT_EQ(StateOf(*user, 6) & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED),
              STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(StateOf(*user, 5) & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED), 0);
    DoubleClick(Control::User);
    EXPECT_NE(StateOf(*user, 6) & STATE_SYSTEM_CHECKED, 0);

    // The other list takes the focus; the per-user item stays selected but is no longer focused.
    Select(Control::Users, 0);
    EXPECT_EQ(StateOf(*user, 6) & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED), STATE_SYSTEM_SELECTED);
    EXPECT_NE(StateOf(*users, 1) & STATE_SYSTEM_FOCUSED, 0);
    EXPECT_NE(StateOf(*users, CHILDID_SELF) & STATE_SYSTEM_FOCUSED, 0);
    EXPECT_EQ(StateOf(*user, CHILDID_SELF) & STATE_SYSTEM_FOCUSED, 0);

    VARIANT focus{};
    EXPECT_EQ(users->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 1);
    VARIANT selection{};
    EXPECT_EQ(user->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.lVal, 6);
}

TEST_F(AccessibilityTest, EachItemIsDescribedAsThePaneDescribesItWhenSelected) {
    Open();
    for (const Control list : {Control::User, Control::Users}) {
        const ComPtr<IAccessible> object = ObjectOf(Get(list));
        ASSERT_TRUE(object);
        const long count = ChildCount(*object);
        for (long id = 1; id <= count; ++id) {
            Select(list, static_cast<int>(id - 1));
            EXPECT_EQ(DescriptionOfChild(*object, id), Text(Control::Memo1)) << id;
        }
    }
}

TEST_F(AccessibilityTest, TheDefaultActionFlipsTheMarkAsTheSpaceBarDoes) {
    Open();
    const HWND list = Get(Control::User);
    const ComPtr<IAccessible> user = ObjectOf(list);
    ASSERT_TRUE(user);
    Select(Control::User, 3);
    DoubleClick(Control::User);
    ASSERT_TRUE(Form().Checked(List::User, 3));
    ASSERT_EQ(VisibleEditors(), std::vector<Control>{Control::Edit1});
    const UniqueWinEventHook hook = Listen(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE);
    ASSERT_TRUE(hook);

    EXPECT_EQ(DefaultActionOf(*user, 4), "Снять");
    EXPECT_EQ(user->accDoDefaultAction(Child(4)), S_OK);
    Pump();
    // Cleared, and like the space bar it runs no handler: the drive-letter box stays until the next click.
    EXPECT_FALSE(Form().Checked(List::User, 3));
    EXPECT_EQ(VisibleEditors(), std::vector<Control>{Control::Edit1});
    EXPECT_EQ(DefaultActionOf(*user, 4), "Установить");
    EXPECT_EQ(EventsOf(EVENT_OBJECT_STATECHANGE),
              (std::vector<WinEvent>{{EVENT_OBJECT_STATECHANGE, list, OBJID_CLIENT, 4}}));

    // The space bar flips it back the same way, and says so too.
    gEvents.clear();
    TypeChar(list, L' ');
    EXPECT_TRUE(Form().Checked(List::User, 3));
    EXPECT_EQ(VisibleEditors(), std::vector<Control>{Control::Edit1});
    EXPECT_EQ(EventsOf(EVENT_OBJECT_STATECHANGE),
              (std::vector<WinEvent>{{EVENT_OBJECT_STATECHANGE, list, OBJID_CLIENT, 4}}));

    // An item other than the selected one flips alone; the selection stays.
    EXPECT_EQ(user->accDoDefaultAction(Child(20)), S_OK);
    EXPECT_TRUE(Form().Checked(List::User, 19));
    EXPECT_EQ(CurrentIndex(Control::User), 3);
    // The list itself has no default action.
    EXPECT_EQ(user->accDoDefaultAction(Child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
}

TEST_F(AccessibilityTest, SelectingAnItemThroughTheObjectIsAClickOnIt) {
    Open();
    const ComPtr<IAccessible> users = ObjectOf(Get(Control::Users));
    ASSERT_TRUE(users);
    Select(Control::User, 2);
    EXPECT_EQ(users->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Child(1)), S_OK);
    Pump();
    EXPECT_EQ(GetFocus(), Get(Control::Users));
    EXPECT_EQ(CurrentIndex(Control::Users), 0);
    EXPECT_EQ(Text(Control::Memo1), DescriptionOfChild(*users, 1));
    // A single-selection list cannot add an item to its selection.
    EXPECT_EQ(users->accSelect(SELFLAG_ADDSELECTION, Child(1)), E_INVALIDARG);
}

TEST_F(AccessibilityTest, MovingTheCaretRaisesFocusAndSelectionForTheItem) {
    Open();
    const HWND list = Get(Control::User);
    ASSERT_EQ(GetFocus(), list);
    const UniqueWinEventHook hook = Listen(EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION);
    ASSERT_TRUE(hook);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    const std::vector<WinEvent> focus = EventsOf(EVENT_OBJECT_FOCUS);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back(), (WinEvent{EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, 2}));
    const std::vector<WinEvent> selection = EventsOf(EVENT_OBJECT_SELECTION);
    EXPECT_EQ(selection, (std::vector<WinEvent>{{EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, 1},
                                                {EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, 2}}));
}

TEST_F(AccessibilityTest, HitTestingAndNavigationWalkTheItemsAsAListDoes) {
    Open();
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    for (const long id : {1L, 5L, 11L}) {
        long left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(user->accLocation(&left, &top, &width, &height, Child(id)), S_OK);
        EXPECT_EQ(height, 13);
        VARIANT hit{};
        EXPECT_EQ(user->accHitTest(left + width / 2, top + height / 2, &hit), S_OK);
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, id);
    }
    // The location is the item's row on the screen: the first row starts at the list's client corner.
    long left = 0, top = 0, width = 0, height = 0;
    user->accLocation(&left, &top, &width, &height, Child(1));
    POINT corner{0, 0};
    ClientToScreen(Get(Control::User), &corner);
    EXPECT_EQ(left, corner.x);
    EXPECT_EQ(top, corner.y);
    // Outside the list nothing is hit.
    RECT frame{};
    GetWindowRect(Get(Control::User), &frame);
    VARIANT outside{};
    EXPECT_EQ(user->accHitTest(frame.right + 5, frame.top + 5, &outside), S_FALSE);
    EXPECT_EQ(outside.vt, VT_EMPTY);

    struct Step {
        long direction;
        long from;
        HRESULT result;
        long to;  // 0: nothing
    };
    const Step steps[] = {{NAVDIR_FIRSTCHILD, CHILDID_SELF, S_OK, 1},
                          {NAVDIR_LASTCHILD, CHILDID_SELF, S_OK, 29},
                          {NAVDIR_NEXT, 1, S_OK, 2},
                          {NAVDIR_DOWN, 28, S_OK, 29},
                          {NAVDIR_PREVIOUS, 2, S_OK, 1},
                          {NAVDIR_UP, 29, S_OK, 28},
                          {NAVDIR_NEXT, 29, S_FALSE, 0},
                          {NAVDIR_PREVIOUS, 1, S_FALSE, 0}};
    for (const Step& s : steps) {
        VARIANT end{};
        EXPECT_EQ(user->accNavigate(s.direction, Child(s.from), &end), s.result)
            << s.direction << " " << s.from;
        EXPECT_EQ(end.vt, s.to == 0 ? VT_EMPTY : VT_I4);
        if (s.to != 0) {
            EXPECT_EQ(end.lVal, s.to);
        }
    }
}

// A pixel of a control as it is painted now.
COLORREF PixelOf(HWND control, int x, int y) {
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HDC dc = GetDC(control);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(control, dc);
    return pixel;
}

// A point of the description pane's client area that no text reaches: its lower right corner.
COLORREF PaneBackground(HWND pane) {
    RECT client{};
    GetClientRect(pane, &client);
    return PixelOf(pane, client.right - 3, client.bottom - 3);
}

TEST_F(AccessibilityTest, WithHighContrastOnThePaneAndTheSelectedItemTakeSystemColours) {
    bool highContrast = false;
    highContrast_ = [&highContrast] { return highContrast; };
    Open();
    Select(Control::User, 2);
    ASSERT_NE(GetSysColor(COLOR_BTNFACE), RGB(236, 234, 230));
    EXPECT_EQ(PaneBackground(Get(Control::Memo1)), RGB(236, 234, 230));

    // The setting changes while the window is open: it repaints in the scheme's colours.
    highContrast = true;
    SendMessageW(Form().Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Pump();
    EXPECT_EQ(PaneBackground(Get(Control::Memo1)), GetSysColor(COLOR_BTNFACE));
    RECT row{};
    SendMessageW(Get(Control::User), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(PixelOf(Get(Control::User), row.right - 4, (row.top + row.bottom) / 2),
              GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelOf(Get(Control::User), row.right - 4, row.bottom + 6), GetSysColor(COLOR_WINDOW));
}

// How many pixels along the top edge of an item's text area differ from its background: the dots of a
// focus rectangle, or none.
int FocusDots(HWND list, int index, COLORREF background) {
    RECT row{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    const RECT square = CheckSquareRect(row);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HDC dc = GetDC(list);
    int dots = 0;
    for (int x = square.right + 2; x < square.right + 40; ++x) {
        if (GetPixel(dc, x, row.top) != background) ++dots;
    }
    ReleaseDC(list, dc);
    return dots;
}

// The system's keyboard-cue state as Windows keeps it for a window hidden from the mouse user; Wine
// keeps none, so the test answers for the system.
LRESULT CALLBACK HideFocusCues(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_QUERYUISTATE) return UISF_HIDEFOCUS;
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(AccessibilityTest, TheCaretItemShowsTheFocusRectangleUnlessTheSystemHidesKeyboardCues) {
    Open();
    const HWND list = Get(Control::User);
    Select(Control::User, 1);
    ASSERT_EQ(GetFocus(), list);
    EXPECT_GT(FocusDots(list, 1, GetSysColor(COLOR_HIGHLIGHT)), 5);
    EXPECT_EQ(FocusDots(list, 2, GetSysColor(COLOR_WINDOW)), 0);

    ASSERT_TRUE(SetWindowSubclass(list, HideFocusCues, 77, 0));
    SendMessageW(list, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    EXPECT_EQ(FocusDots(list, 1, GetSysColor(COLOR_HIGHLIGHT)), 0);
    RemoveWindowSubclass(list, HideFocusCues, 77);
    SendMessageW(list, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    EXPECT_GT(FocusDots(list, 1, GetSysColor(COLOR_HIGHLIGHT)), 5);
}

// What the window asks of the system's keyboard-cue state, which Wine does not keep.
std::vector<WPARAM> gCueChanges;
LRESULT CALLBACK RecordCueChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
    if (message == WM_CHANGEUISTATE) gCueChanges.push_back(wParam);
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(AccessibilityTest, AKeyThatMovesTheCaretBringsTheFocusRectangleBackAndSpaceDoesNot) {
    Open();
    ASSERT_TRUE(SetWindowSubclass(Form().Handle(), RecordCueChanges, 78, 0));
    gCueChanges.clear();
    TypeChar(Get(Control::User), L' ');
    EXPECT_TRUE(gCueChanges.empty());
    PressKey(VK_DOWN);
    EXPECT_EQ(std::count(gCueChanges.begin(), gCueChanges.end(), MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)), 1);
    gCueChanges.clear();
    PressKey(VK_TAB);
    EXPECT_EQ(std::count(gCueChanges.begin(), gCueChanges.end(), MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)), 1);
    RemoveWindowSubclass(Form().Handle(), RecordCueChanges, 78);
}

// The names as the system's annotation service would receive them.
class RecordedNames final : public NameAnnotation {
public:
    RecordedNames(std::vector<std::pair<HWND, std::string>>& names, std::vector<HWND>& cleared)
        : names_(names), cleared_(cleared) {}
    void Name(HWND box, std::string_view name) override { names_.emplace_back(box, name); }
    void Clear(HWND box) override { cleared_.push_back(box); }

private:
    std::vector<std::pair<HWND, std::string>>& names_;
    std::vector<HWND>& cleared_;
};

TEST_F(AccessibilityTest, TheBoxesWithoutALabelAreNamedWhenAScreenReaderFirstAsks) {
    Open();
    std::vector<std::pair<HWND, std::string>> names;
    std::vector<HWND> cleared;
    int services = 0;
    {
        BoxNames boxNames([&] {
            ++services;
            return std::make_unique<RecordedNames>(names, cleared);
        });
        // Nothing happens before the first request: a start without a screen reader does no work.
        boxNames.ChildCreated(Get(Control::Edit1));
        EXPECT_EQ(services, 0);
        boxNames.ObjectRequested(Form().Handle());
        boxNames.ObjectRequested(Form().Handle());
        EXPECT_EQ(services, 1);
        std::sort(names.begin(), names.end());
        std::vector<std::pair<HWND, std::string>> expected{{Get(Control::Edit1), "Буквы скрываемых дисков"},
                                                           {Get(Control::Edit3), "Задержка вывода меню, мс"},
                                                           {Get(Control::Edit2), "Время ожидания служб, мс"},
                                                           {Get(Control::ListBox1), "Разрешённые программы"}};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);

        // A box the window creates later is named as it is created; other controls are not.
        names.clear();
        const HWND late =
            CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, Form().Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdOf(Control::Edit3))),
                            GetModuleHandleW(nullptr), nullptr);
        boxNames.ChildCreated(late);
        boxNames.ChildCreated(Get(Control::BitBtn1));
        EXPECT_EQ(names, (std::vector<std::pair<HWND, std::string>>{{late, "Задержка вывода меню, мс"}}));
        DestroyWindow(late);
    }
    // The names are taken off the boxes that still exist.
    std::sort(cleared.begin(), cleared.end());
    std::vector<HWND> boxes{Get(Control::Edit1), Get(Control::Edit2), Get(Control::Edit3),
                            Get(Control::ListBox1)};
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(cleared, boxes);
}

}  // namespace
}  // namespace regtweak::test
