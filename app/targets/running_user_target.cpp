#include <utility>

#include "app/start/session_user.h"
#include "app/targets/user_targets.h"
#include "platform/profiles/user_profiles.h"
#include "settings/load_settings.h"

namespace regtweak {
namespace {

class RunningUserTarget final : public Target {
public:
    RunningUserTarget(RegistryStore& store, const std::string& logonName, std::function<bool()> ownsSession)
        : store_(store), caption_(UserCaption(logonName)), ownsSession_(std::move(ownsSession)) {}

    std::string Id() const override { return kRunningUserId; }
    std::string Caption() const override { return caption_; }
    bool SessionEffects() const override { return !ownsSession_ || ownsSession_(); }
    RegistryStore& Open() override { return store_; }
    LayerSubject Subject() const override {
        std::string sid = RunningUserSid();
        // From the logon session, asking no domain.
        std::string name = RunningAccountName();
        return {LayerSubject::Kind::Person, LocalPolicyKind::AllUsers, std::move(sid), std::move(name)};
    }
    std::string Close() noexcept override { return {}; }

private:
    RegistryStore& store_;
    std::string caption_;
    std::function<bool()> ownsSession_;
};

}  // namespace

std::unique_ptr<Target> MakeRunningUserTarget(RegistryStore& store, const std::string& logonName,
                                              std::function<bool()> ownsSession) {
    return std::make_unique<RunningUserTarget>(store, logonName, std::move(ownsSession));
}

}  // namespace regtweak
