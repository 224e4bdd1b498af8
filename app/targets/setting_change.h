#pragma once
// Making OK take effect at once: the shell is told that policies changed, and the menu delay and the
// minimise animation are set for the running session. The registry already holds what the user chose,
// so neither step writes it again (a cleared value must stay deleted).

#include <windows.h>

#include <optional>
#include <span>

#include "settings/chosen_setting.h"

namespace regtweak {

// WM_SETTINGCHANGE with "Policy" to every top-level window. Returns after about a second at most,
// whatever the other windows do; the calling thread keeps answering messages sent to it meanwhile.
void BroadcastPolicyChange();

// What the running session takes from the chosen settings, as Windows reads the stored values at logon.
// A setting not among them leaves the session's own as it is.
struct SessionSettings {
    std::optional<UINT> menuShowDelay;      // nothing when the stored text is no number Windows would read
    std::optional<bool> minimizeAnimation;  // nothing when the write did not state the animation
};
SessionSettings SessionSettingsOf(std::span<const ChosenSetting> chosen);

// The call that hands the session a setting, with SystemParametersInfoW's parameters. Where the system
// keeps no setting to read back (Wine keeps no minimise animation), a test passes its own and sees
// exactly what the session is handed.
using SystemParametersCall = BOOL(WINAPI*)(UINT action, UINT param, void* value, UINT flags);

// SystemParametersInfoW without SPIF_UPDATEINIFILE: the session only.
void ApplyToSession(const SessionSettings& settings, SystemParametersCall call = &SystemParametersInfoW);

// After a write to the running user's own settings: the session takes what was written and the shell is
// told that policies changed. The registry holds it already; nothing is written again.
void TellSession(std::span<const ChosenSetting> written);

}  // namespace regtweak
