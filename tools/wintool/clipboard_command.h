#pragma once
// Text on the Windows clipboard, for tests that paste: pasting is the one way past a box's key filter.

namespace wintool {

// Puts stdin, UTF-8, on the clipboard as CF_UNICODETEXT; returns the exit status. The text comes on
// stdin because a command line holds at most 32767 characters.
int SetClipboardText();

}  // namespace wintool
