#pragma once
// The modal dialog "Выбор пользователя", from the program's resources.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace regtweak {

// Enter, OK or a double-click on an entry chooses it; Esc, "Отмена" or closing chooses nothing.
std::optional<std::size_t> ShowUserChoiceDialog(HWND owner, const std::vector<std::string>& entries,
                                                std::size_t current);

}  // namespace regtweak
