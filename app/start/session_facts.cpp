#include "app/start/session_facts.h"

#include <windows.h>

#include "platform/security/win32_security.h"

namespace regtweak {

SessionFacts ReadSessionFacts() {
    SessionFacts facts;
    facts.localSystem = RunsAsLocalSystem();
    DWORD session = 0;
    facts.sessionZero = ProcessIdToSessionId(GetCurrentProcessId(), &session) && session == 0;
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    if (const HWINSTA station = GetProcessWindowStation();
        station != nullptr && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed)) {
        facts.visibleStation = (flags.dwFlags & WSF_VISIBLE) != 0;
    }
    return facts;
}

}  // namespace regtweak
