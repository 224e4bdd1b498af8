#pragma once
// The account's membership of the Administrators group asked on a thread of its own
// (background_answer.h), for the layers of the description pane: the look-up can wait on a domain
// controller. The answer is posted to the window as kMembershipAnswered.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/window/background_answer.h"
#include "platform/security/administrator_membership.h"
#include "settings/policy_layers.h"

namespace regtweak {

inline constexpr UINT kMembershipAnswered = WM_APP + 0x53;
// The window's timer for the bound on the answer.
inline constexpr UINT_PTR kMembershipTimer = 0x4D42;

class MembershipQuestion {
public:
    // Starts the look-up at once. The thread holds lookup for as long as the look-up takes, which may
    // be longer than the window lives: a look-up that never returns only ever costs its thread.
    MembershipQuestion(HWND window, std::shared_ptr<AdministratorMembership> lookup, std::string sid,
                       WPARAM number);

    WPARAM Number() const noexcept { return asked_.Number(); }
    // The answer, once the thread has given it.
    std::optional<MembershipAnswer> Answer() const;

private:
    BackgroundAnswer<MembershipAnswer> asked_;
};

}  // namespace regtweak
