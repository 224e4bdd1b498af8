#include "app/start/start_target.h"

#include <exception>

namespace regtweak {

StartedTarget StartOn(const UserTarget& wanted, const StartSystem& system, StartFor start,
                      const std::function<void(const std::string&)>& say) {
    using Outcome = StartedTarget::Outcome;
    const bool window = start == StartFor::Window;
    if (window && wanted.kind == UserTarget::Kind::RunningUser) return {};
    if (!system.isUserAdmin()) return {Outcome::NotAdministrator, nullptr, {}};
    // A copy killed while it had a profile mounted left it mounted: that profile's owner would get a
    // temporary profile at the next logon.
    for (const std::string& failure : system.unloadAbandoned()) say(failure);
    try {
        std::unique_ptr<Target> target = system.openTarget(wanted);
        // Opened now, so that a profile that cannot be read refuses the start before any window.
        target->Open();
        return {Outcome::Opened, std::move(target), {}};
    } catch (const std::exception& e) {
        return {Outcome::Refused, nullptr, e.what()};
    }
}

}  // namespace regtweak
