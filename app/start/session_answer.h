#pragma once
// Whether anybody can answer a window in the session the program was started in. A management agent
// runs its commands as SYSTEM, in session 0 or on a window station nobody sees: a window there waits for
// a click that never comes, and the agent waits with it until its own time-out, with no exit status.

#include <optional>
#include <string>

namespace regtweak {

struct SessionFacts {
    bool localSystem = false;    // the process runs as S-1-5-18
    bool sessionZero = false;    // the services' session, which has no desktop a user sees
    bool visibleStation = true;  // the window station has WSF_VISIBLE
};

// Nothing when a window can be answered; otherwise the refusal, ending with the list of options, for a
// start that would open the window.
std::optional<std::string> NobodyToAnswer(const SessionFacts& facts);

}  // namespace regtweak
