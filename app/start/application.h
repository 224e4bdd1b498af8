#pragma once
// What the program shows of itself: its title, the error box's text, and the one place that turns an
// escaped exception into that box.

#include <exception>
#include <string>
#include <string_view>

namespace regtweak {

class Dialogs;

// The executable's file name without its folder, cut at its first ".", every character after the
// first in lower case: "C:\\Tools\\RegTweak.exe" gives "Regtweak".
std::string ApplicationTitle(std::wstring_view exePath);
// The title of this process, from its own executable's path.
std::string CurrentApplicationTitle();

// The error box's text for an exception's message: a full stop is appended when the message is not
// empty and its last character sorts after ".".
std::string ErrorBoxText(std::string_view message);

// Shows what escaped a handler in the error box; the silent abort shows nothing. Call it only from a
// catch block. Never throws.
void ShowHandlerException(Dialogs& dialogs, const std::exception_ptr& error) noexcept;

// Runs a handler so that nothing it throws leaves this call: what escapes is shown in the error box.
// Every Windows callback of the window reaches the program's code through here.
template <typename Handler>
void RunHandler(Dialogs& dialogs, Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ShowHandlerException(dialogs, std::current_exception());
    }
}

}  // namespace regtweak
