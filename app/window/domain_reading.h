#pragma once
// The files of the domain's policies that apply to the window's people, read on a thread of its own
// (background_answer.h): they are on SYSVOL, and a share that does not answer must not hold the window.
// The answer is posted to the window as kDomainPoliciesRead; the window's bound on it is its timer
// kDomainTimer.

#include <windows.h>

#include <optional>

#include "app/window/background_answer.h"
#include "platform/policy/policy_machine.h"
#include "settings/policy_layers.h"

namespace regtweak {

inline constexpr UINT kDomainPoliciesRead = WM_APP + 0x54;
inline constexpr UINT_PTR kDomainTimer = 0x4D44;

class DomainReading {
public:
    // Starts reading domain's files at once. machine must outlive the reading, however long it takes
    // (the program's machine lives as long as the process).
    DomainReading(HWND window, LocalPolicyMachine& machine, DomainLayers domain, WPARAM number);

    WPARAM Number() const noexcept { return read_.Number(); }
    // The policies, each read or its failure said, once the thread has read them all.
    std::optional<DomainLayers> Answer() const { return read_.Get(); }

private:
    BackgroundAnswer<DomainLayers> read_;
};

// The policies of domain, each unread for the reason given: what the pane says when the reading did not
// answer in time.
DomainLayers UnreadFor(DomainLayers domain, const std::string& reason);

}  // namespace regtweak
