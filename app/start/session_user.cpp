#include "app/start/session_user.h"

#include <windows.h>

#include <wtsapi32.h>

#include <memory>

#include "app/win32/system_library.h"
#include "platform/profiles/sid_text.h"
#include "platform/profiles/system_account_lookup.h"
#include "platform/profiles/user_profiles.h"
#include "platform/text/ascii_text.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// One text of this session's information; empty when the system gives none.
std::string SessionText(WTS_INFO_CLASS what) {
    SystemLibrary& library = SessionLibrary();
    auto* query = library.Get<decltype(WTSQuerySessionInformationW)>("WTSQuerySessionInformationW");
    auto* release = library.Get<decltype(WTSFreeMemory)>("WTSFreeMemory");
    LPWSTR text = nullptr;
    DWORD bytes = 0;
    if (!query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &text, &bytes) || text == nullptr)
        return {};
    const std::unique_ptr<wchar_t, decltype(release)> owned(text, release);
    return Narrow(owned.get());
}

}  // namespace

std::string SessionAccountName() {
    try {
        const std::string name = SessionText(WTSUserName);
        if (name.empty()) return {};
        const std::string domain = SessionText(WTSDomainName);
        return domain.empty() ? name : domain + "\\" + name;
    } catch (const std::exception&) {
        // wtsapi32 or its functions missing: nobody can be told apart.
        return {};
    }
}

std::string SessionUserSid() {
    const std::string account = SessionAccountName();
    if (account.empty()) return {};
    const AccountAnswer answer = SystemAccountLookup()->ByName(account);
    return answer.Resolved() && answer.kind == AccountKind::User ? answer.sid : std::string();
}

bool RunningUserOwnsSession() {
    const std::string session = SessionUserSid();
    if (session.empty()) return true;
    const std::string running = RunningUserSid();
    return running.empty() || EqualAsciiNoCase(session, running);
}

}  // namespace regtweak
