// The program's entry: one window, exit status 0 on every ending but a start refused for its command
// line (another user who cannot be worked on), which ends with status 2 before any window; or, for
// /apply and /save, no window at all and the status of batch_run.h.
#include <windows.h>

#include <commctrl.h>

#include "app/batch/batch_run.h"
#include "app/dialogs/win32_dialogs.h"
#include "app/start/application.h"
#include "app/start/message_loop.h"
#include "app/start/session_user.h"
#include "app/start/start_target.h"
#include "app/targets/win32_policy_layers.h"
#include "app/targets/win32_user_targets.h"
#include "app/win32/newer_system_functions.h"
#include "app/window/main_window.h"
#include "platform/policy/local_policy_machine.h"
#include "platform/registry/win32_store.h"
#include "platform/security/win32_security.h"
#include "platform/text/win32_text.h"

namespace {

// /apply and /save run without a window; nothing else of the program starts for them.
std::optional<int> RunFromCommandLine(regtweak::Win32UserTargets& userTargets) {
    if (__argc <= 1 || __wargv == nullptr) return std::nullopt;
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(regtweak::Narrow(__wargv[i]));
    const regtweak::BatchSystem system{
        .isUserAdmin = &regtweak::IsUserAdmin,
        .runsAsLocalSystem = &regtweak::RunsAsLocalSystem,
        .openTarget = [&userTargets](const regtweak::UserTarget& wanted) { return userTargets.Open(wanted); },
        .unloadAbandoned = [&userTargets] { return userTargets.UnloadAbandoned(); },
        .said = {}};
    return regtweak::RunWithoutWindow(args, system);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a DLL: only System32 is searched, never the folder the exe was started from.
    regtweak::RestrictDllSearch();
    regtweak::Win32Store registry;
    regtweak::Win32UserTargets userTargets(registry, regtweak::ThisMachine());
    if (const std::optional<int> status = RunFromCommandLine(userTargets)) return *status;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    regtweak::Win32Dialogs dialogs(regtweak::CurrentApplicationTitle());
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
                                                             .exportCommands = true,
                                                             .highContrast = {},
                                                             .userTargets = &userTargets,
                                                             .target = std::move(start.target),
                                                             .ownsSession = &regtweak::RunningUserOwnsSession,
                                                             .nameAnnotation = {},
                                                             .shutdownBlock = {},
                                                             .layerMachine = &layerMachine});
        regtweak::RunMessageLoop(form);
    });
    regtweak::DriveLetters.clear();
    return status;
}
