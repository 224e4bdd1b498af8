#pragma once
// What a screen reader is told about a check list: a list whose children are its items, each a check
// button named by its caption, marked as the list draws it, described by its setting's description and
// flipped by its default action exactly as the space bar flips it. The object reads everything from the
// list window and the description table each time it is asked; it keeps nothing of its own, so it can
// never disagree with what is on the screen.

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/win32/com_ptr.h"
#include "settings/catalogue.h"

namespace regtweak {

// The system's own accessible object for a window's client area (CreateStdAccessibleObject), null when
// it has none. Windows makes one that knows a list box's items; Wine only a generic client.
ComPtr<IAccessible> StandardClientObject(HWND window);
using StandardObjectSource = std::function<ComPtr<IAccessible>(HWND)>;

// What the window says under the description of the item at index, as the description pane shows it
// after a blank line; empty for nothing. Asked each time a reader asks for a description.
using NoteSource = std::function<std::string(int index)>;

// Whether an object the system made for a list box knows it as a list (ROLE_SYSTEM_LIST). Where it
// does, the system's list box also raises its items' focus and selection events itself: both are the
// system's support for its standard list box, which Windows has and Wine (8) has neither half of.
bool KnowsListBoxes(IAccessible* standard);

// The accessible object of one check list: made when a screen reader first asks, handed out again for
// every later request, and cut off from every client when the list goes.
class CheckListAccessibility {
public:
    CheckListAccessibility(HWND list, List which, StandardObjectSource standardObject, NoteSource note = {})
        : list_(list), which_(which), standardObject_(std::move(standardObject)), note_(std::move(note)) {}
    ~CheckListAccessibility() { Disconnect(); }
    CheckListAccessibility(const CheckListAccessibility&) = delete;
    CheckListAccessibility& operator=(const CheckListAccessibility&) = delete;

    // The answer to WM_GETOBJECT for the list's client area (OBJID_CLIENT), flags being the message's
    // wParam; 0 when no object can be made, and the message then goes on to the system. Never throws:
    // it runs inside the list's window procedure.
    LRESULT Answer(WPARAM flags) noexcept;

    // Whether the focus and selection events of the items are the system's to raise. Learnt from the
    // system's object for the list when a reader first asks; until then taken to be so, as on Windows,
    // so that no reader ever hears a move twice.
    bool SystemRaisesItemEvents() const noexcept { return systemRaisesItemEvents_; }

    // The list is going (WM_NCDESTROY): every later call on the object answers RPC_E_DISCONNECTED
    // without touching the window handle, which may by then name another window, and COM lets go of
    // what it holds for clients in other processes, taken or not.
    void Disconnect() noexcept;

private:
    HWND list_;
    List which_;
    StandardObjectSource standardObject_;
    NoteSource note_;
    std::shared_ptr<bool> alive_;
    ComPtr<IAccessible> object_;
    bool systemRaisesItemEvents_ = true;
};

// The texts of an item's default action, by its mark.
inline constexpr std::string_view kCheckAction = "Установить";
inline constexpr std::string_view kUncheckAction = "Снять";
// On a local policy the action names the state it moves the setting to.
inline constexpr std::string_view kEnableAction = "Установить \"Включено\"";
inline constexpr std::string_view kDisableAction = "Установить \"Отключено\"";
inline constexpr std::string_view kNotConfiguredAction = "Установить \"Не задано\"";

// The default action of the item at index of a check list, as Space would move its mark.
std::string_view DefaultActionOf(HWND list, int index);

}  // namespace regtweak
