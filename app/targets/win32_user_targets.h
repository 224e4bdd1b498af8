#pragma once
// The users of this machine as targets: the profiles the system lists, their hives loaded or mounted.
// Nothing is looked up before the list is asked for or a target is opened, so a start without options
// costs nothing here.

#include <string>

#include "app/targets/user_targets.h"
#include "platform/profiles/user_target.h"

namespace regtweak {

class Win32UserTargets final : public UserTargets {
public:
    // runningUser is the running user's own registry; it outlives the targets.
    explicit Win32UserTargets(RegistryStore& runningUser) : runningUser_(runningUser) {}

    std::vector<TargetChoice> Choices() override;
    std::unique_ptr<Target> Open(const TargetChoice& choice) override;
    std::vector<std::string> UnloadAbandoned() override;
    // The target the command line names. Throws EUserTargetError.
    std::unique_ptr<Target> Open(const UserTarget& target);

private:
    std::unique_ptr<Target> OpenRunningUser();
    // A profile by its SID, or the default profile by kDefaultProfileId.
    std::unique_ptr<Target> OpenById(const std::string& id);

    RegistryStore& runningUser_;
};

}  // namespace regtweak
