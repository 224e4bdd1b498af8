// What a screen reader learns from the window in this process: the object each check list hands out for
// WM_GETOBJECT and the events the lists raise.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <oleidl.h>

#include <algorithm>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "accessible_client.h"
#include "app/access/check_list_accessible.h"
#include "app/win32/com_ptr.h"
#include "app/win32/gdi_handles.h"
#include "app/win32/system_library.h"
#include "app/window/check_list.h"
#include "platform/unique_handle.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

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

TEST_F(AccessibilityTest, ItemsScrolledOutOfTheListAreOffscreen) {
    Open();
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    constexpr long kHidden = STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_INVISIBLE;
    EXPECT_EQ(StateOf(*user, 1) & kHidden, 0);
    EXPECT_EQ(StateOf(*user, 29) & kHidden, kHidden);
    SendMessageW(Get(Control::User), LB_SETTOPINDEX, 28, 0);
    Pump();
    EXPECT_EQ(StateOf(*user, 1) & kHidden, kHidden);
    EXPECT_EQ(StateOf(*user, 29) & kHidden, 0);
}

// A top-level window of another thread, brought to the front there, as another program's comes.
class WindowInFront {
public:
    WindowInFront() {
        thread_ = std::thread([this] {
            const UniqueWindow window(CreateWindowExW(0, L"STATIC", L"Другая программа",
                                                      WS_OVERLAPPED | WS_VISIBLE, 320, 0, 200, 100, nullptr,
                                                      nullptr, GetModuleHandleW(nullptr), nullptr));
            SetForegroundWindow(window.get());
            front_.set_value(window.get());
            while (WaitForSingleObject(done_.get(), 10) == WAIT_TIMEOUT) {
                MSG msg{};
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            }
        });
        window_ = front_.get_future().get();
    }
    ~WindowInFront() {
        SetEvent(done_.get());
        thread_.join();
    }
    WindowInFront(const WindowInFront&) = delete;
    WindowInFront& operator=(const WindowInFront&) = delete;
    HWND Handle() const { return window_; }

private:
    using UniqueEvent = UniqueHandle<HANDLE, &::CloseHandle>;
    UniqueEvent done_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::promise<HWND> front_;
    HWND window_ = nullptr;
    std::thread thread_;
};

TEST_F(AccessibilityTest, TheFocusIsTheListsOnlyWhileItsWindowIsInFront) {
    Open();
    const HWND list = Get(Control::User);
    const ComPtr<IAccessible> user = ObjectOf(list);
    ASSERT_TRUE(user);
    Select(Control::User, 3);
    ASSERT_EQ(GetForegroundWindow(), Form().Handle());
    EXPECT_NE(StateOf(*user, CHILDID_SELF) & STATE_SYSTEM_FOCUSED, 0);
    EXPECT_NE(StateOf(*user, 4) & STATE_SYSTEM_FOCUSED, 0);
    {
        const WindowInFront other;
        ASSERT_EQ(GetForegroundWindow(), other.Handle());
        // Windows keeps the thread's focus window while another program is in front; Wine clears it, so
        // the test gives it back as Windows would have kept it.
        SetFocus(list);
        ASSERT_EQ(GetFocus(), list);
        ASSERT_EQ(GetForegroundWindow(), other.Handle());
        EXPECT_EQ(StateOf(*user, CHILDID_SELF) & STATE_SYSTEM_FOCUSED, 0);
        EXPECT_EQ(StateOf(*user, 4) & STATE_SYSTEM_FOCUSED, 0);
        EXPECT_NE(StateOf(*user, 4) & STATE_SYSTEM_SELECTED, 0);
        VARIANT focus{};
        EXPECT_EQ(user->get_accFocus(&focus), S_FALSE);
        EXPECT_EQ(focus.vt, VT_EMPTY);
    }
    // Back in front, the list is focused again.
    SetForegroundWindow(Form().Handle());
    Pump();
    ASSERT_EQ(GetFocus(), list);
    EXPECT_NE(StateOf(*user, 4) & STATE_SYSTEM_FOCUSED, 0);
    VARIANT focus{};
    EXPECT_EQ(user->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 4);
}

TEST_F(AccessibilityTest, TakingTheFocusOnAnItemMovesTheCaretThere) {
    Open();
    const HWND list = Get(Control::User);
    const ComPtr<IAccessible> user = ObjectOf(list);
    ASSERT_TRUE(user);
    SetFocus(Get(Control::Users));
    // Nothing selected: the focus comes to the list and the caret to the item; the selection, and with
    // it the pane, stay as they were.
    EXPECT_EQ(user->accSelect(SELFLAG_TAKEFOCUS, Child(5)), S_OK);
    Pump();
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 4);
    EXPECT_EQ(CurrentIndex(Control::User), -1);
    EXPECT_EQ(Text(Control::Memo1), "");
    VARIANT focus{};
    EXPECT_EQ(user->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 5);

    // An item selected: a single-selection list's caret moves as the arrow keys move it, taking the
    // selection along, and the window follows as it follows a click.
    Select(Control::User, 1);
    EXPECT_EQ(user->accSelect(SELFLAG_TAKEFOCUS, Child(8)), S_OK);
    Pump();
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 7);
    EXPECT_EQ(CurrentIndex(Control::User), 7);
    EXPECT_EQ(Text(Control::Memo1), DescriptionOfChild(*user, 8));
    EXPECT_EQ(user->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 8);
    // The list itself takes the focus but is no item to select.
    EXPECT_EQ(user->accSelect(SELFLAG_TAKESELECTION, Child(CHILDID_SELF)), E_INVALIDARG);
}

TEST_F(AccessibilityTest, TheObjectTellsItsWindowWithoutAskingItsParent) {
    Open();
    const HWND list = Get(Control::Users);
    const ComPtr<IAccessible> users = ObjectOf(list);
    ASSERT_TRUE(users);
    IOleWindow* window = nullptr;
    ASSERT_EQ(users->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
    const ComPtr<IOleWindow> owned(window);
    HWND told = nullptr;
    EXPECT_EQ(owned->GetWindow(&told), S_OK);
    EXPECT_EQ(told, list);
    // One object whichever interface it is reached through.
    IUnknown* fromWindow = nullptr;
    IUnknown* fromAccessible = nullptr;
    ASSERT_EQ(owned->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromWindow)), S_OK);
    ASSERT_EQ(users->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromAccessible)), S_OK);
    EXPECT_EQ(fromWindow, fromAccessible);
    fromWindow->Release();
    fromAccessible->Release();
    // And what the system's own lookup finds.
    HWND found = nullptr;
    EXPECT_EQ(AccessibilityLibrary().Get<decltype(WindowFromAccessibleObject)>("WindowFromAccessibleObject")(
                  users.get(), &found),
              S_OK);
    EXPECT_EQ(found, list);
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

// The focus and selection events of the items, as a reader's hook receives them: each once.
std::vector<long> ItemEvents(DWORD event, HWND list) {
    std::vector<long> children;
    for (const WinEvent& e : gEvents) {
        // The system's own focus event for the list as a window names no item.
        if (e.event == event && e.window == list && e.object == OBJID_CLIENT && e.child > 0)
            children.push_back(e.child);
    }
    return children;
}

TEST_F(AccessibilityTest, EachMoveOfTheCaretIsHeardOnce) {
    Open();
    const HWND list = Get(Control::User);
    ASSERT_EQ(GetFocus(), list);
    // As a reader does when the list takes the focus: it asks for the list's object first.
    const ComPtr<IAccessible> user = ObjectOf(list);
    ASSERT_TRUE(user);
    const UniqueWinEventHook hook = Listen(EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION);
    ASSERT_TRUE(hook);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    Pump();
    // From the list under Wine, whose list box raises none; from the system's list box on Windows. The
    // caret starts on the first item, so the first key selects it where it stands.
    EXPECT_EQ(ItemEvents(EVENT_OBJECT_FOCUS, list), (std::vector<long>{2}));
    EXPECT_EQ(ItemEvents(EVENT_OBJECT_SELECTION, list), (std::vector<long>{1, 2}));
}

// What Windows' own list box does, and Wine's (8) does not: it raises the focus and selection events of
// its items as its caret and selection move.
LRESULT CALLBACK RaiseItemEventsAsWindowsDoes(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR) {
    // Its own questions below come through here too.
    if (message == LB_GETCARETINDEX || message == LB_GETCURSEL)
        return DefSubclassProc(list, message, wParam, lParam);
    const auto caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
    const auto selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
    if (message == WM_NCDESTROY) return result;
    const auto newCaret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
    const auto newSelected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (newSelected >= 0 && newSelected != selected)
        NotifyWinEvent(EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, static_cast<LONG>(newSelected + 1));
    if (GetFocus() == list && newCaret >= 0 && newCaret != caret)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, static_cast<LONG>(newCaret + 1));
    return result;
}

// What Windows' oleacc makes for a list box: an object that knows it as a list. Only its role is asked.
class WindowsListBoxObject final : public IAccessible {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible ? this : nullptr;
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The test owns it and outlives every reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_NOTIMPL;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_LIST;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR*, VARIANT, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(long*, long*, long*, long*, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }
};

// Handles every message queued for this thread, as a message loop does.
void DispatchPending() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST_F(AccessibilityTest, WhereTheSystemsListBoxRaisesItsItemEventsTheListRaisesNone) {
    // A check list in a frame of its own, over a list box that does what Windows' does: the system's own
    // where it is Windows', the fake above where it is Wine's.
    // Declared first, so that it outlives the list's object, which holds it.
    WindowsListBoxObject windowsObject;
    const UniqueWindow frame(CreateWindowExW(0, L"STATIC", L"Рамка", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300,
                                             200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    const HWND list =
        CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_NOTIFY, 0, 0, 280,
                        150, frame.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < 5; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Пункт"));
    if (!KnowsListBoxes(StandardClientObject(list).get())) {
        ASSERT_TRUE(SetWindowSubclass(list, RaiseItemEventsAsWindowsDoes, 91, 0));
    }
    InstallCheckList(list, List::User,
                     {.objectRequested = {},
                      .standardObject = [&](HWND) { return ComPtr<IAccessible>(&windowsObject); },
                      .note = {},
                      .markFlipped = {}});
    SetForegroundWindow(frame.get());
    SetFocus(list);
    DispatchPending();
    const UniqueWinEventHook hook = Listen(EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION);
    ASSERT_TRUE(hook);

    // Before a reader asks, and after it has: each move once, from the list box alone.
    const auto press = [list](WPARAM key) {
        PostMessageW(list, WM_KEYDOWN, key, 1);
        PostMessageW(list, WM_KEYUP, key, 0xC0000001);
        DispatchPending();
    };
    press(VK_DOWN);
    const ComPtr<IAccessible> object = ObjectOf(list);
    ASSERT_TRUE(object);
    press(VK_DOWN);
    press(VK_DOWN);
    DispatchPending();
    EXPECT_EQ(ItemEvents(EVENT_OBJECT_FOCUS, list), (std::vector<long>{2, 3}));
    EXPECT_EQ(ItemEvents(EVENT_OBJECT_SELECTION, list), (std::vector<long>{1, 2, 3}));

    // The marks are the list's own: no system knows them, so the list still says when one flips.
    const UniqueWinEventHook flips = Listen(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE);
    PostMessageW(list, WM_CHAR, L' ', 1);
    DispatchPending();
    EXPECT_EQ(ItemEvents(EVENT_OBJECT_STATECHANGE, list), (std::vector<long>{3}));
}

TEST_F(AccessibilityTest, TheListAndItsHitTestAgreeOnTheClientArea) {
    Open();
    const HWND list = Get(Control::User);
    const ComPtr<IAccessible> user = ObjectOf(list);
    ASSERT_TRUE(user);
    // The list itself is its client area on the screen, without the border and the scroll bar.
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(user->accLocation(&left, &top, &width, &height, Child(CHILDID_SELF)), S_OK);
    RECT client{};
    GetClientRect(list, &client);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(left, client.left);
    EXPECT_EQ(top, client.top);
    EXPECT_EQ(width, client.right - client.left);
    EXPECT_EQ(height, client.bottom - client.top);
    RECT frame{};
    GetWindowRect(list, &frame);
    ASSERT_GT(frame.right - frame.left, width + 10) << "the scroll bar and border lie outside";

    // Every point inside that rectangle is hit, as the list or one of its items; every point outside
    // it, the scroll bar and the border included, is not.
    struct Probe {
        long x;
        long y;
        bool inside;
    };
    const long right = left + width - 1;
    const long bottom = top + height - 1;
    const Probe probes[] = {{left, top, true},
                            {right, top, true},
                            {left, bottom, true},
                            {right, bottom, true},
                            {left - 1, top, false},
                            {right + 1, top, false},
                            {right + 10, top + 20, false},
                            {left, top - 1, false},
                            {left, bottom + 1, false}};
    for (const Probe& p : probes) {
        VARIANT hit{};
        EXPECT_EQ(user->accHitTest(p.x, p.y, &hit), p.inside ? S_OK : S_FALSE) << p.x << "," << p.y;
        EXPECT_EQ(hit.vt, p.inside ? VT_I4 : VT_EMPTY) << p.x << "," << p.y;
    }
    // The first item's row starts at that corner.
    VARIANT first{};
    ASSERT_EQ(user->accHitTest(left, top, &first), S_OK);
    EXPECT_EQ(first.lVal, 1);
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

}  // namespace
}  // namespace regtweak::test
