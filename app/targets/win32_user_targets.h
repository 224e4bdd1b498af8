#pragma once
// The users of this machine as targets: the profiles the system lists, their hives loaded or mounted.
// Nothing is looked up before the list is asked for or a target is opened, so a start without options
// costs nothing here.

#include "app/targets/user_targets.h"
#include "platform/profiles/user_target.h"

namespace regtweak {

class Win32UserTargets final : public UserTargets {
public:
    std::vector<TargetChoice> Choices() override;
    std::unique_ptr<OpenTarget> Open(const TargetChoice& choice) override;
    // The target the command line names; nothing for the running user. Throws EUserTargetError.
    std::unique_ptr<OpenTarget> Open(const UserTarget& target);
};

}  // namespace regtweak
