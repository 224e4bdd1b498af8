#pragma once
// What a screen reader is told about a check list: a list whose children are its items, each a check
// button named by its caption, marked as the list draws it, described by its setting's description and
// flipped by its default action exactly as the space bar flips it. The object reads everything from the
// list window and the description table each time it is asked; it keeps nothing of its own, so it can
// never disagree with what is on the screen.

#include <windows.h>

#include "settings/catalogue.h"

namespace regtweak {

// The answer to WM_GETOBJECT for the list's client area (OBJID_CLIENT), flags being the message's
// wParam; 0 when no object can be made, and the message then goes on to the system. Never throws: it
// runs inside the list's window procedure.
LRESULT AnswerCheckListObject(HWND list, List which, WPARAM flags) noexcept;

// The texts of an item's default action, by its mark.
inline constexpr std::string_view kCheckAction = "Установить";
inline constexpr std::string_view kUncheckAction = "Снять";

}  // namespace regtweak
