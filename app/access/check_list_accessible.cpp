#include "app/access/check_list_accessible.h"

#include <oleidl.h>

#include <optional>
#include <string>
#include <utility>

#include "app/win32/com_scope.h"
#include "app/win32/system_library.h"
#include "app/window/check_list.h"
#include "app/window/descriptions.h"
#include "app/window/window_text.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// What every out parameter holds before a method has an answer, and after any failure: the values
// Microsoft's own servers leave, so that a client that reads them anyway (clients are told to check
// them, not the result) never reads garbage.
void Empty(BSTR* out) {
    *out = nullptr;
}
void Empty(IDispatch** out) {
    *out = nullptr;
}
void Empty(ITypeInfo** out) {
    *out = nullptr;
}
void Empty(VARIANT* out) {
    *out = VARIANT{};  // vt VT_EMPTY
}
void Empty(long* out) {
    *out = 0;
}
void Empty(UINT* out) {
    *out = 0;
}
void Empty(HWND* out) {
    *out = nullptr;
}

void SetChildId(VARIANT* out, long id) {
    out->vt = VT_I4;
    out->lVal = id;
}

HRESULT ReturnText(const std::wstring& text, BSTR* out) {
    if (text.empty()) return S_FALSE;
    *out = OleAutomationLibrary().Get<decltype(SysAllocString)>("SysAllocString")(text.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

VARIANT Self() {
    VARIANT self{};
    SetChildId(&self, CHILDID_SELF);
    return self;
}

// COM counts the references to this object; the memory itself belongs to a shared_ptr that the object
// holds to itself while that count is above zero. make_shared allocates it and the last Release drops
// the self-reference, so no new or delete is written by hand and nothing else can free it early.
class CheckListObject final : public IAccessible, public IOleWindow {
    struct Key {
        explicit Key() = default;
    };

public:
    CheckListObject(Key, HWND list, List which, std::shared_ptr<const bool> alive, ComPtr<IAccessible> proxy,
                    NoteSource note)
        : list_(list),
          which_(which),
          alive_(std::move(alive)),
          proxy_(std::move(proxy)),
          note_(std::move(note)) {}

    // The new object with one reference, which the caller owns.
    static ComPtr<IAccessible> Create(HWND list, List which, std::shared_ptr<const bool> alive,
                                      ComPtr<IAccessible> proxy, NoteSource note) {
        auto object = std::make_shared<CheckListObject>(Key{}, list, which, std::move(alive),
                                                        std::move(proxy), std::move(note));
        object->self_ = object;
        object->references_ = 1;
        return ComPtr<IAccessible>(object.get());
    }

    // IUnknown: answers whether or not the list still exists, as COM requires of any live reference.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
        } else if (riid == IID_IOleWindow) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // One thread only: the window's, where COM delivers every call of a client in another process too.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            const std::shared_ptr<CheckListObject> last = std::move(self_);
        }
        return left;
    }

    // IOleWindow: how WindowFromAccessibleObject and the UI Automation bridge learn the object's window
    // without walking up to a parent, which a system without a proxy for the list may not give.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        return Serve(
            [&] {
                *window = list_;
                return S_OK;
            },
            window);
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override {
        return Serve([] { return E_NOTIMPL; });
    }

    // IDispatch: clients of accessible objects call the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return Serve([] { return S_OK; }, count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        return Serve([] { return E_NOTIMPL; }, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
        for (UINT i = 0; ids != nullptr && i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return Serve([] { return E_NOTIMPL; });
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO* exception, UINT* badArgument) override {
        if (result != nullptr) Empty(result);
        if (exception != nullptr) *exception = EXCEPINFO{};
        if (badArgument != nullptr) Empty(badArgument);
        return Serve([] { return E_NOTIMPL; });
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return Serve(
            [&]() -> HRESULT {
                if (proxy_) return proxy_->get_accParent(parent);
                // The list's window object, as the system's client objects answer.
                const HRESULT found = AccessibilityLibrary().Get<decltype(AccessibleObjectFromWindow)>(
                    "AccessibleObjectFromWindow")(list_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                                  reinterpret_cast<void**>(parent));
                if (found == S_OK && *parent != nullptr) return S_OK;
                Empty(parent);
                return S_FALSE;
            },
            parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return Serve(
            [&] {
                *count = ItemCount();
                return S_OK;
            },
            count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
        return Serve(
            [&] {
                const std::optional<int> item = ItemOf(child);
                // The items are simple elements: their parent answers for them.
                return item && *item >= 0 ? S_FALSE : E_INVALIDARG;
            },
            dispatch);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Serve(
            [&] {
                const std::optional<int> item = ItemOf(child);
                if (!item) return E_INVALIDARG;
                // The list itself is named by the frame it stands in, which says whose settings it holds.
                return ReturnText(*item < 0 ? WindowText(GetParent(list_)) : ListItemText(list_, *item),
                                  name);
            },
            name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Serve([&] { return ItemOf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG; }, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return Serve(
            [&] {
                const std::optional<int> item = ItemOf(child);
                if (!item) return E_INVALIDARG;
                // The same text the description pane shows for the selected item.
                return ReturnText(*item < 0 ? std::wstring() : Widen(DescriptionWithNote(*item)),
                                  description);
            },
            description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return Serve(
            [&] {
                const std::optional<int> item = ItemOf(child);
                if (!item) return E_INVALIDARG;
                SetChildId(role, *item < 0 ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_CHECKBUTTON);
                return S_OK;
            },
            role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return Serve(
            [&] {
                const std::optional<int> item = ItemOf(child);
                if (!item) return E_INVALIDARG;
                SetChildId(state, static_cast<long>(*item < 0 ? ListState() : ItemState(*item)));
                return S_OK;
            },
            state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return Serve([&] { return ItemOf(child) ? S_FALSE : E_INVALIDARG; }, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return Serve([&] { return ItemOf(child) ? S_FALSE : E_INVALIDARG; }, file, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Serve(
            [&]() -> HRESULT {
                const std::optional<int> item = ItemOf(child);
                if (!item) return E_INVALIDARG;
                if (*item < 0 && proxy_) return proxy_->get_accKeyboardShortcut(child, shortcut);
                return S_FALSE;
            },
            shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return Serve(
            [&] {
                if (!HasKeyboardFocus()) return S_FALSE;
                const int caret = CaretIndex();
                SetChildId(focus, caret >= 0 && caret < ItemCount() ? caret + 1 : CHILDID_SELF);
                return S_OK;
            },
            focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return Serve(
            [&] {
                const int selected = ListItemIndex(list_);
                if (selected < 0) return S_FALSE;
                SetChildId(selection, selected + 1);
                return S_OK;
            },
            selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Serve(
            [&] {
                const std::optional<int> item = ItemOf(child);
                if (!item) return E_INVALIDARG;
                if (*item < 0) return S_FALSE;
                return ReturnText(Widen(DefaultActionOf(list_, *item)), action);
            },
            action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return Serve([&] {
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            // One item at a time: a single-selection list cannot add, remove or extend, and the list
            // itself is no item to select.
            if ((flags & ~(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) != 0) return E_INVALIDARG;
            if (*item < 0 && (flags & SELFLAG_TAKESELECTION) != 0) return E_INVALIDARG;
            if ((flags & SELFLAG_TAKEFOCUS) != 0) SetFocus(list_);
            if (*item < 0) return S_OK;
            if ((flags & SELFLAG_TAKESELECTION) != 0) {
                SelectAsTheUserDoes(*item);
            } else if ((flags & SELFLAG_TAKEFOCUS) != 0) {
                MoveCaretTo(*item);
            }
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return Serve(
            [&] {
                const std::optional<int> item = ItemOf(child);
                if (!item) return E_INVALIDARG;
                // The list itself is its client area, the same rectangle its hit test answers for.
                RECT r{};
                if (*item < 0) {
                    GetClientRect(list_, &r);
                } else {
                    SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(*item),
                                 reinterpret_cast<LPARAM>(&r));
                }
                MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&r), 2);
                *left = r.left;
                *top = r.top;
                *width = r.right - r.left;
                *height = r.bottom - r.top;
                return S_OK;
            },
            left, top, width, height);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return Serve(
            [&]() -> HRESULT {
                const std::optional<int> item = ItemOf(start);
                if (!item) return E_INVALIDARG;
                const int count = ItemCount();
                if (*item < 0) {
                    if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
                        if (count == 0) return S_FALSE;
                        SetChildId(end, direction == NAVDIR_FIRSTCHILD ? 1 : count);
                        return S_OK;
                    }
                    // To the list's siblings: the window's business, which the system's proxy knows.
                    return proxy_ ? proxy_->accNavigate(direction, start, end) : S_FALSE;
                }
                int to = -1;
                switch (direction) {
                    case NAVDIR_NEXT:
                    case NAVDIR_DOWN:
                        to = *item + 1;
                        break;
                    case NAVDIR_PREVIOUS:
                    case NAVDIR_UP:
                        to = *item - 1;
                        break;
                    case NAVDIR_LEFT:
                    case NAVDIR_RIGHT:
                        return S_FALSE;
                    default:
                        // An item has no children of its own.
                        return E_INVALIDARG;
                }
                if (to < 0 || to >= count) return S_FALSE;
                SetChildId(end, to + 1);
                return S_OK;
            },
            end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return Serve(
            [&] {
                // The client area, as accLocation gives it: the border and the scroll bar belong to the
                // list's window object, not to this one.
                POINT at{x, y};
                ScreenToClient(list_, &at);
                RECT client{};
                GetClientRect(list_, &client);
                if (!PtInRect(&client, at)) return S_FALSE;
                const auto hit =
                    static_cast<DWORD>(SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y)));
                SetChildId(child, HIWORD(hit) == 0 ? static_cast<long>(LOWORD(hit)) + 1 : CHILDID_SELF);
                return S_OK;
            },
            child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return Serve([&] {
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            if (*item < 0) return DISP_E_MEMBERNOTFOUND;
            FlipCheckListItem(list_, *item);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
        return Serve([] { return E_NOTIMPL; });
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
        return Serve([] { return E_NOTIMPL; });
    }

private:
    // The frame of every method: its out parameters emptied first, then the answers all methods share
    // (a list that is gone, an out pointer missing), then its own work, whose failure leaves them empty
    // again. No C++ exception goes back to a COM caller.
    template <typename Body, typename... Out>
    HRESULT Serve(Body&& body, Out*... out) noexcept {
        ((out != nullptr ? Empty(out) : void()), ...);
        if (!*alive_) return RPC_E_DISCONNECTED;
        if (((out == nullptr) || ...)) return E_POINTER;
        try {
            const HRESULT result = body();
            if (FAILED(result)) (Empty(out), ...);
            return result;
        } catch (...) {
            (Empty(out), ...);
            return E_FAIL;
        }
    }

    int ItemCount() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
    int CaretIndex() const { return static_cast<int>(SendMessageW(list_, LB_GETCARETINDEX, 0, 0)); }

    // The item a child id names (0-based), -1 for the list itself; empty for an id that names nothing.
    std::optional<int> ItemOf(const VARIANT& child) const {
        if (child.vt != VT_I4) return std::nullopt;
        if (child.lVal == CHILDID_SELF) return -1;
        if (child.lVal < 1 || child.lVal > ItemCount()) return std::nullopt;
        return static_cast<int>(child.lVal - 1);
    }

    // The keyboard focus is the list's only while its window is the one the user works in: the thread
    // keeps its focus window when another program comes to the front.
    bool HasKeyboardFocus() const {
        return GetFocus() == list_ && GetForegroundWindow() == GetAncestor(list_, GA_ROOT);
    }

    DWORD ListState() const {
        DWORD state = STATE_SYSTEM_FOCUSABLE;
        if (HasKeyboardFocus()) state |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(list_)) state |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(list_)) state |= STATE_SYSTEM_UNAVAILABLE;
        return state;
    }

    DWORD ItemState(int item) const {
        DWORD state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
        if (item == ListItemIndex(list_)) state |= STATE_SYSTEM_SELECTED;
        // The list draws its focus on the caret item while it has the keyboard focus, selected or not.
        if (HasKeyboardFocus() && item == CaretIndex()) state |= STATE_SYSTEM_FOCUSED;
        switch (CheckListMark(list_, item)) {
            case CheckMark::Checked:
                state |= STATE_SYSTEM_CHECKED;
                break;
            case CheckMark::Mixed:
                state |= STATE_SYSTEM_MIXED;
                break;
            case CheckMark::Cleared:
                break;
        }
        RECT row{};
        RECT client{};
        RECT shown{};
        SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
        GetClientRect(list_, &client);
        if (!IsWindowVisible(list_)) state |= STATE_SYSTEM_INVISIBLE;
        if (!IntersectRect(&shown, &row, &client)) state |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        if (!IsWindowEnabled(list_)) state |= STATE_SYSTEM_UNAVAILABLE;
        return state;
    }

    // As a click on the item selects it: the list's own selection, then its click event to the window.
    void SelectAsTheUserDoes(int item) const {
        if (ListItemIndex(list_) == item) return;
        SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        SendMessageW(GetParent(list_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list_), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list_));
    }

    // The caret of a single-selection list box leaves the selection behind only while nothing is
    // selected: with an item selected, LB_SETCARETINDEX refuses. The caret then moves as the arrow keys
    // move it, taking the selection along, and the window hears of it as of a click.
    void MoveCaretTo(int item) const {
        if (ListItemIndex(list_) < 0) {
            SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(item), FALSE);
        } else {
            SelectAsTheUserDoes(item);
        }
    }

    std::string DescriptionWithNote(int item) const {
        std::string text(DescriptionOf(which_, item));
        const std::string note = note_ ? note_(item) : std::string();
        if (!note.empty()) text += "\r\n\r\n" + note;
        return text;
    }

    const HWND list_;
    const List which_;
    // Read before every call: once the list is gone the handle is never used again.
    const std::shared_ptr<const bool> alive_;
    const ComPtr<IAccessible> proxy_;
    const NoteSource note_;
    ULONG references_ = 0;
    std::shared_ptr<CheckListObject> self_;
};

}  // namespace

std::string_view DefaultActionOf(HWND list, int index) {
    const CheckMark next = NextCheckListMark(list, index);
    if (!CheckListThreeStates(list)) return next == CheckMark::Checked ? kCheckAction : kUncheckAction;
    switch (next) {
        case CheckMark::Checked:
            return kEnableAction;
        case CheckMark::Cleared:
            return kDisableAction;
        case CheckMark::Mixed:
            break;
    }
    return kNotConfiguredAction;
}

ComPtr<IAccessible> StandardClientObject(HWND window) {
    IAccessible* object = nullptr;
    const auto create =
        AccessibilityLibrary().Get<decltype(CreateStdAccessibleObject)>("CreateStdAccessibleObject");
    if (FAILED(create(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object))))
        return nullptr;
    return ComPtr<IAccessible>(object);
}

bool KnowsListBoxes(IAccessible* standard) {
    if (standard == nullptr) return false;
    VARIANT role{};
    const bool list =
        standard->get_accRole(Self(), &role) == S_OK && role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_LIST;
    OleAutomationLibrary().Get<decltype(VariantClear)>("VariantClear")(&role);
    return list;
}

LRESULT CheckListAccessibility::Answer(WPARAM flags) noexcept {
    try {
        // oleacc is loaded before COM is entered, so that it is freed after COM is left at the program's
        // end: leaving releases the objects a client still holds, and with them the system's proxies.
        const auto lresultFromObject =
            AccessibilityLibrary().Get<decltype(LresultFromObject)>("LresultFromObject");
        // The reference handed out is marshalled by COM, which the window's thread enters once for good.
        StayInCom();
        if (!object_) {
            ComPtr<IAccessible> standard = standardObject_ ? standardObject_(list_) : nullptr;
            systemRaisesItemEvents_ = KnowsListBoxes(standard.get());
            alive_ = std::make_shared<bool>(true);
            object_ = CheckListObject::Create(list_, which_, alive_, std::move(standard), note_);
        }
        // Each answer holds a reference of its own, which the client's ObjectFromLresult takes over.
        const LRESULT answer = lresultFromObject(IID_IAccessible, flags, object_.get());
        return answer > 0 ? answer : 0;
    } catch (...) {
        return 0;
    }
}

void CheckListAccessibility::Disconnect() noexcept {
    if (!object_) return;
    *alive_ = false;
    try {
        // COM was entered and ole32 loaded when the object was made.
        ComLibrary().Get<decltype(CoDisconnectObject)>("CoDisconnectObject")(object_.get(), 0);
    } catch (...) {
        // Without ole32's answer the references held for other processes stay until they let go; the
        // object answers them RPC_E_DISCONNECTED all the same.
    }
    object_.reset();
}

}  // namespace regtweak
