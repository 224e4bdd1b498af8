// The program's entry: one window, exit status 0 on every ending but a start refused for its command
// line (another user who cannot be worked on), which ends with status 2 before any window.
#include <windows.h>

#include <commctrl.h>

#include "app/application.h"
#include "app/export_commands.h"
#include "app/message_loop.h"
#include "app/newer_system_functions.h"
#include "app/targets/start_target.h"
#include "app/targets/win32_policy_layers.h"
#include "app/targets/win32_user_targets.h"
#include "app/win32_dialogs.h"
#include "app/window/main_window.h"
#include "platform/policy/local_policy_machine.h"
#include "platform/win32_security.h"
#include "platform/win32_store.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a DLL: only System32 is searched, never the folder the exe was started from.
    regtweak::RestrictDllSearch();
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    regtweak::Win32Dialogs dialogs(regtweak::CurrentApplicationTitle());
    regtweak::Win32ExportDialogs exportDialogs;
    regtweak::Win32Store registry;
    regtweak::Win32UserTargets userTargets(registry, regtweak::ThisMachine());
    regtweak::Win32LayerMachine layerMachine(regtweak::ThisMachine());
    int status = 0;
    regtweak::RunHandler(dialogs, [&] {
        regtweak::StartTarget start = regtweak::OpenStartTarget(dialogs, userTargets);
        if (start.refused) {
            status = regtweak::kStartRefusedStatus;
            return;
        }
        regtweak::TForm1 form(dialogs, regtweak::FormOptions{.dpi = {},
                                                             .isUserAdmin = &regtweak::IsUserAdmin,
                                                             .logonUserName = &regtweak::GetLogonUserName,
                                                             .store = &registry,
                                                             .exportDialogs = &exportDialogs,
                                                             .highContrast = {},
                                                             .userTargets = &userTargets,
                                                             .target = std::move(start.target),
                                                             .nameAnnotation = {},
                                                             .layerMachine = &layerMachine});
        regtweak::RunMessageLoop(form);
    });
    regtweak::DriveLetters.clear();
    return status;
}
