#include "app/check_list_accessible.h"

#include <oleacc.h>

#include <memory>
#include <optional>
#include <string>

#include "app/check_list.h"
#include "app/com_ptr.h"
#include "app/com_scope.h"
#include "app/descriptions.h"
#include "app/system_library.h"
#include "app/window_text.h"
#include "platform/win32_text.h"

namespace regtweak {
namespace {

// No C++ exception may cross back into a COM caller; a list that is gone answers as a dead object does.
template <typename Body>
HRESULT Guarded(HWND list, Body&& body) noexcept {
    try {
        if (!IsWindow(list)) return RPC_E_DISCONNECTED;
        return body();
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ReturnText(const std::wstring& text, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = OleAutomationLibrary().Get<decltype(SysAllocString)>("SysAllocString")(text.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetChildId(VARIANT* out, long id) {
    out->vt = VT_I4;
    out->lVal = id;
}

HRESULT ReturnNothing(VARIANT* out) {
    out->vt = VT_EMPTY;
    return S_FALSE;
}

// COM counts the references to this object; the memory itself belongs to a shared_ptr that the object
// holds to itself while that count is above zero. make_shared allocates it and the last Release drops
// the self-reference, so no new or delete is written by hand and nothing else can free it early.
class CheckListAccessible final : public IAccessible {
    struct Key {
        explicit Key() = default;
    };

public:
    CheckListAccessible(Key, HWND list, List which, ComPtr<IAccessible> proxy)
        : list_(list), which_(which), proxy_(std::move(proxy)) {}

    // The new object with one reference, which the caller owns.
    static ComPtr<IAccessible> Create(HWND list, List which, ComPtr<IAccessible> proxy) {
        auto object = std::make_shared<CheckListAccessible>(Key{}, list, which, std::move(proxy));
        object->self_ = object;
        object->references_ = 1;
        return ComPtr<IAccessible>(object.get());
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One thread only: the window's, where COM delivers every call of a client in another process too.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            const std::shared_ptr<CheckListAccessible> last = std::move(self_);
        }
        return left;
    }

    // IDispatch: clients of accessible objects call the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (parent == nullptr) return E_POINTER;
            *parent = nullptr;
            if (proxy_) return proxy_->get_accParent(parent);
            return AccessibilityLibrary().Get<decltype(AccessibleObjectFromWindow)>(
                       "AccessibleObjectFromWindow")(list_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                                     reinterpret_cast<void**>(parent)) == S_OK
                       ? S_OK
                       : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (count == nullptr) return E_POINTER;
            *count = ItemCount();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (dispatch == nullptr) return E_POINTER;
            *dispatch = nullptr;
            const std::optional<int> item = ItemOf(child);
            // The items are simple elements: their parent answers for them.
            return item && *item >= 0 ? S_FALSE : E_INVALIDARG;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Guarded(list_, [&]() -> HRESULT {
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            // The list itself is named by the frame it stands in, which says whose settings it holds.
            return ReturnText(*item < 0 ? WindowText(GetParent(list_)) : ListItemText(list_, *item), name);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (value == nullptr) return E_POINTER;
            *value = nullptr;
            return ItemOf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return Guarded(list_, [&]() -> HRESULT {
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            // The same text the description pane shows for the selected item.
            return ReturnText(*item < 0 ? std::wstring() : Widen(DescriptionOf(which_, *item)), description);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (role == nullptr) return E_POINTER;
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            SetChildId(role, *item < 0 ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_CHECKBUTTON);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (state == nullptr) return E_POINTER;
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            SetChildId(state, static_cast<long>(*item < 0 ? ListState() : ItemState(*item)));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (help == nullptr) return E_POINTER;
            *help = nullptr;
            return ItemOf(child) ? S_FALSE : E_INVALIDARG;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (file == nullptr || topic == nullptr) return E_POINTER;
            *file = nullptr;
            *topic = -1;
            return ItemOf(child) ? S_FALSE : E_INVALIDARG;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (shortcut == nullptr) return E_POINTER;
            *shortcut = nullptr;
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            if (*item < 0 && proxy_) return proxy_->get_accKeyboardShortcut(child, shortcut);
            return S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (focus == nullptr) return E_POINTER;
            if (GetFocus() != list_) return ReturnNothing(focus);
            const int caret = CaretIndex();
            SetChildId(focus, caret >= 0 && caret < ItemCount() ? caret + 1 : CHILDID_SELF);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (selection == nullptr) return E_POINTER;
            const int selected = ListItemIndex(list_);
            if (selected < 0) return ReturnNothing(selection);
            SetChildId(selection, selected + 1);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Guarded(list_, [&]() -> HRESULT {
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            if (*item < 0) return ReturnText({}, action);
            return ReturnText(Widen(CheckListChecked(list_, *item) ? kUncheckAction : kCheckAction), action);
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return Guarded(list_, [&]() -> HRESULT {
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            // One item at a time: a single-selection list cannot add, remove or extend.
            if ((flags & ~(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) != 0) return E_INVALIDARG;
            if ((flags & SELFLAG_TAKEFOCUS) != 0) SetFocus(list_);
            if (*item >= 0 && (flags & SELFLAG_TAKESELECTION) != 0) SelectAsTheUserDoes(*item);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            RECT r{};
            if (*item < 0) {
                GetWindowRect(list_, &r);
            } else {
                SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(*item), reinterpret_cast<LPARAM>(&r));
                MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&r), 2);
            }
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (end == nullptr) return E_POINTER;
            end->vt = VT_EMPTY;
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
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return Guarded(list_, [&]() -> HRESULT {
            if (child == nullptr) return E_POINTER;
            POINT at{x, y};
            RECT frame{};
            GetWindowRect(list_, &frame);
            if (!PtInRect(&frame, at)) return ReturnNothing(child);
            ScreenToClient(list_, &at);
            RECT client{};
            GetClientRect(list_, &client);
            if (!PtInRect(&client, at)) {
                // The border or the scroll bar: the system's proxy knows the scroll bar's parts.
                if (proxy_) return proxy_->accHitTest(x, y, child);
                SetChildId(child, CHILDID_SELF);
                return S_OK;
            }
            const auto hit =
                static_cast<DWORD>(SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y)));
            SetChildId(child, HIWORD(hit) == 0 ? static_cast<long>(LOWORD(hit)) + 1 : CHILDID_SELF);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return Guarded(list_, [&]() -> HRESULT {
            const std::optional<int> item = ItemOf(child);
            if (!item) return E_INVALIDARG;
            if (*item < 0) return DISP_E_MEMBERNOTFOUND;
            FlipCheckListItem(list_, *item);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    int ItemCount() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
    int CaretIndex() const { return static_cast<int>(SendMessageW(list_, LB_GETCARETINDEX, 0, 0)); }

    // The item a child id names (0-based), -1 for the list itself; empty for an id that names nothing.
    std::optional<int> ItemOf(const VARIANT& child) const {
        if (child.vt != VT_I4) return std::nullopt;
        if (child.lVal == CHILDID_SELF) return -1;
        if (child.lVal < 1 || child.lVal > ItemCount()) return std::nullopt;
        return static_cast<int>(child.lVal - 1);
    }

    DWORD ListState() const {
        DWORD state = STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == list_) state |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(list_)) state |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(list_)) state |= STATE_SYSTEM_UNAVAILABLE;
        return state;
    }

    DWORD ItemState(int item) const {
        DWORD state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
        if (item == ListItemIndex(list_)) state |= STATE_SYSTEM_SELECTED;
        // The list draws its focus on the caret item while it has the keyboard focus, selected or not.
        if (GetFocus() == list_ && item == CaretIndex()) state |= STATE_SYSTEM_FOCUSED;
        if (CheckListChecked(list_, item)) state |= STATE_SYSTEM_CHECKED;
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

    const HWND list_;
    const List which_;
    const ComPtr<IAccessible> proxy_;
    ULONG references_ = 0;
    std::shared_ptr<CheckListAccessible> self_;
};

// The system's own object for the list, where the system has one (Windows does; Wine has none for
// most controls): it answers for the list as a window among its siblings.
ComPtr<IAccessible> SystemProxy(HWND list) {
    IAccessible* proxy = nullptr;
    const auto create =
        AccessibilityLibrary().Get<decltype(CreateStdAccessibleObject)>("CreateStdAccessibleObject");
    if (FAILED(create(list, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&proxy)))) return nullptr;
    return ComPtr<IAccessible>(proxy);
}

}  // namespace

LRESULT AnswerCheckListObject(HWND list, List which, WPARAM flags) noexcept {
    try {
        // oleacc is loaded before COM is entered, so that it is freed after COM is left at the program's
        // end: leaving releases the objects a client still holds, and with them the system's proxies.
        const auto lresultFromObject =
            AccessibilityLibrary().Get<decltype(LresultFromObject)>("LresultFromObject");
        // The reference handed out is marshalled by COM, which the window's thread enters once for good.
        StayInCom();
        const ComPtr<IAccessible> object = CheckListAccessible::Create(list, which, SystemProxy(list));
        // The reference handed out holds its own count; ours ends here.
        const LRESULT answer = lresultFromObject(IID_IAccessible, flags, object.get());
        return answer > 0 ? answer : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace regtweak
