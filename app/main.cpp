// The program's entry: the command line is read once; then the window, or a run without one (batch_run.h),
// which also ends every start the program refuses before any window with status 2. The window ends
// with status 0 on every ending but a start refused for its target (another user who cannot be worked
// on), which ends with status 2 before any window.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/dialogs/win32_dialogs.h"
#include "app/start/application.h"
#include "app/start/command_line.h"
#include "app/start/message_loop.h"
#include "app/start/session_facts.h"
#include "app/start/session_user.h"
#include "app/start/start_target.h"
#include "app/targets/win32_membership.h"
#include "app/targets/win32_user_targets.h"
#include "app/win32/newer_system_functions.h"
#include "app/window/main_window.h"
#include "platform/policy/win32/local_policy_machine.h"
#include "platform/registry/win32_store.h"
#include "platform/security/win32_security.h"
#include "platform/system/windows_version.h"
#include "platform/text/win32_text.h"

namespace {

regtweak::ParsedCommandLine ReadCommandLine() {
    // The runtime has split the command line already, by the same rules as CommandLineToArgvW, which
    // would make every start load shell32.
    std::vector<std::string> args;
    for (int i = 1; i < __argc && __wargv != nullptr; ++i) args.push_back(regtweak::Narrow(__wargv[i]));
    return regtweak::ParseStartRequest(args);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a DLL: only System32 is searched, never the folder the exe was started from.
    regtweak::RestrictDllSearch();
    const regtweak::ParsedCommandLine parsed = ReadCommandLine();
    regtweak::Win32Store registry;
    regtweak::Win32UserTargets userTargets(registry, regtweak::ThisMachine());
    const regtweak::StartSystem start{
        .isUserAdmin = &regtweak::IsUserAdmin,
        .unloadAbandoned = [&userTargets] { return userTargets.UnloadAbandoned(); },
        .openTarget =
            [&userTargets](const regtweak::UserTarget& wanted) { return userTargets.Open(wanted); }};
    const regtweak::BatchSystem system{
        .start = start,
        .runsAsLocalSystem = &regtweak::RunsAsLocalSystem,
        .session = &regtweak::ReadSessionFacts,
        .log = {},
        .showMessage =
            [](const std::string& text) {
                regtweak::Win32Dialogs(regtweak::CurrentApplicationTitle()).ShowMessage(text);
            },
        .said = {}};
    if (const std::optional<int> status = regtweak::RunWithoutWindow(parsed, system)) return *status;
    const regtweak::UserTarget& wanted = std::get<regtweak::StartRequest>(parsed).target;

    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    regtweak::Win32Dialogs dialogs(regtweak::CurrentApplicationTitle());
    int status = 0;
    regtweak::RunHandler(dialogs, [&] {
        regtweak::StartedTarget started =
            regtweak::StartOn(wanted, start, regtweak::StartFor::Window,
                              [&dialogs](const std::string& failure) { dialogs.ShowError(failure); });
        if (started.outcome == regtweak::StartedTarget::Outcome::Refused) {
            dialogs.ShowError(started.refusal);
            status = regtweak::kStartRefusedStatus;
            return;
        }
        regtweak::TForm1 form(
            dialogs,
            regtweak::FormOptions{.dpi = {},
                                  .isUserAdmin = &regtweak::IsUserAdmin,
                                  .logonUserName = &regtweak::GetLogonUserName,
                                  .store = &registry,
                                  .exportCommands = true,
                                  .highContrast = {},
                                  .userTargets = &userTargets,
                                  .target = std::move(started.target),
                                  .ownsSession = &regtweak::RunningUserOwnsSession,
                                  .nameAnnotation = {},
                                  .shutdownBlock = {},
                                  .layerMachine = &regtweak::ThisMachine(),
                                  .membership = std::make_shared<regtweak::Win32AdministratorMembership>(),
                                  .membershipBound = std::chrono::seconds(20),
                                  .domainBound = std::chrono::seconds(20),
                                  .windowsVersion = regtweak::RunningWindowsVersion()});
        regtweak::RunMessageLoop(form);
    });
    regtweak::DriveLetters.clear();
    return status;
}
