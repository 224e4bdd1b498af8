#include "app/start/start_target.h"

#include <cstdlib>

#include <string>
#include <variant>
#include <vector>

#include "app/start/user_target.h"
#include "app/targets/win32_user_targets.h"
#include "platform/errors.h"
#include "platform/security/win32_security.h"
#include "platform/text/win32_text.h"

namespace regtweak {

StartTarget OpenStartTarget(Dialogs& dialogs, Win32UserTargets& targets) {
    // The runtime has split the command line already, by the same rules as CommandLineToArgvW, which
    // would make every start load shell32.
    if (__argc <= 1 || __wargv == nullptr) return {};
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(Narrow(__wargv[i]));
    const auto parsed = ParseCommandLine(args);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        dialogs.ShowError(error->message);
        return {true, nullptr};
    }
    // Without administrator rights the window refuses the start by itself, as it always has.
    if (!IsUserAdmin()) return {};
    // A copy killed while it had a profile mounted left it mounted: that profile's owner would get a
    // temporary profile at the next logon. A start without options does this after its first paint.
    for (const std::string& failure : targets.UnloadAbandoned()) dialogs.ShowError(failure);
    const auto& wanted = std::get<UserTarget>(parsed);
    if (wanted.kind == UserTarget::Kind::RunningUser) return {};
    try {
        std::unique_ptr<Target> target = targets.Open(wanted);
        // Opened now, so that a profile that cannot be read refuses the start before any window.
        target->Open();
        return {false, std::move(target)};
    } catch (const EUserTargetError& e) {
        dialogs.ShowError(e.what());
        return {true, nullptr};
    }
}

}  // namespace regtweak
