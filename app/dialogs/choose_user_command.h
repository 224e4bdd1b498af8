#pragma once
// "Выбрать пользователя..." in the window's system menu: right after the separator, before the two
// exports, which stay the last two items.

#include <windows.h>

namespace regtweak {

// A system-menu command: below 0xF000 with the low four bits clear, like the exports' own.
inline constexpr UINT kChooseUserCommand = 0x1030;

// Adds the item; the separator too when the exports have not added it.
void AddChooseUserCommand(HWND window);

}  // namespace regtweak
