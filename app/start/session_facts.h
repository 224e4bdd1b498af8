#pragma once
// The facts of the session the program runs in, read from the system, for session_answer.h.

#include "app/start/session_answer.h"

namespace regtweak {

// ProcessIdToSessionId, GetUserObjectInformationW(UOI_FLAGS) of the process's window station, and
// whether the token is SYSTEM's. A fact the system does not give reads as the one that lets a window
// open, as before the program asked.
SessionFacts ReadSessionFacts();

}  // namespace regtweak
