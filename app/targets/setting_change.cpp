#include "app/targets/setting_change.h"

#include <charconv>
#include <string_view>

#include "platform/win32_handles.h"
#include "settings/catalogue.h"

namespace regtweak {
namespace {

// Each window gets a share of the second; a hung one is skipped at once (SMTO_ABORTIFHUNG).
constexpr UINT kPerWindowTimeoutMs = 200;
constexpr DWORD kWholeWaitMs = 1000;
// The menu delay Windows uses when "MenuShowDelay" is missing.
constexpr UINT kDefaultMenuShowDelay = 400;

DWORD WINAPI Broadcast(void*) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Policy"),
                        SMTO_ABORTIFHUNG, kPerWindowTimeoutMs, &result);
    return 0;
}

std::optional<UINT> Number(std::string_view text) {
    UINT value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

void BroadcastPolicyChange() {
    // The timeout of SendMessageTimeoutW holds per window, so with many slow windows the broadcast
    // itself could take long: it runs on a thread of its own and is waited for a second at most.
    const UniqueKernelHandle thread(CreateThread(nullptr, 0, &Broadcast, nullptr, 0, nullptr));
    if (!thread) return;
    const ULONGLONG deadline = GetTickCount64() + kWholeWaitMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return;
        // The broadcast reaches this thread's windows too; it must answer them while it waits.
        const HANDLE handle = thread.get();
        const DWORD waited = MsgWaitForMultipleObjectsEx(1, &handle, static_cast<DWORD>(deadline - now),
                                                         QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (waited != WAIT_OBJECT_0 + 1) return;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

SessionSettings SessionSettingsOf(std::span<const ChosenSetting> chosen) {
    SessionSettings session;
    for (const ChosenSetting& c : chosen) {
        if (c.setting == nullptr) continue;
        if (c.setting->box == Box::MenuDelay) {
            session.menuShowDelay = c.On() ? Number(c.text) : std::optional<UINT>(kDefaultMenuShowDelay);
        } else if (c.setting->kind == Kind::TextFlag) {
            // Windows animates unless the stored text reads as the number 0; a missing value animates.
            session.minimizeAnimation = !(c.On() && Number(c.text) == 0u);
        }
    }
    return session;
}

void ApplyToSession(const SessionSettings& settings, SystemParametersCall call) {
    if (settings.menuShowDelay) call(SPI_SETMENUSHOWDELAY, *settings.menuShowDelay, nullptr, 0);
    if (settings.minimizeAnimation) {
        ANIMATIONINFO animation{sizeof animation, *settings.minimizeAnimation ? 1 : 0};
        call(SPI_SETANIMATION, sizeof animation, &animation, 0);
    }
}

void TellSession(std::span<const ChosenSetting> written) {
    ApplyToSession(SessionSettingsOf(written));
    BroadcastPolicyChange();
}

}  // namespace regtweak
