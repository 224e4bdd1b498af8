#pragma once
// The program's message loop, with the window's dialog keys taken before translation.

#include <windows.h>

namespace regtweak {

class TForm1;

// One message as the loop handles it.
void DispatchLoopMessage(TForm1& form, const MSG& msg);
// Shows the window, then runs until the quit request; answers the exit status (always 0).
int RunMessageLoop(TForm1& form);
// Handles what is queued now without waiting; true when a quit request was among it. For tests that
// post input and look at the result.
bool ProcessPendingMessages(TForm1& form);

}  // namespace regtweak
