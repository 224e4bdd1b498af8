#include "app/start/message_loop.h"

#include "app/window/main_window.h"

namespace regtweak {

void DispatchLoopMessage(TForm1& form, const MSG& msg) {
    if (form.HandleDialogKey(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int RunMessageLoop(TForm1& form) {
    // A start refused in FormCreate has already asked to end: the window is never shown.
    if (!form.TerminateRequested()) form.Show();
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchLoopMessage(form, msg);
    return 0;
}

bool ProcessPendingMessages(TForm1& form) {
    MSG msg{};
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            continue;
        }
        DispatchLoopMessage(form, msg);
    }
    return quit;
}

}  // namespace regtweak
