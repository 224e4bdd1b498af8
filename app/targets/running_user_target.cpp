#include "app/targets/user_targets.h"
#include "platform/profiles/user_profiles.h"
#include "settings/load_settings.h"

namespace regtweak {
namespace {

class RunningUserTarget final : public Target {
public:
    RunningUserTarget(RegistryStore& store, const std::string& logonName)
        : store_(store), caption_(UserCaption(logonName)) {}

    std::string Id() const override { return kRunningUserId; }
    std::string Caption() const override { return caption_; }
    bool SessionEffects() const override { return true; }
    RegistryStore& Open() override { return store_; }
    LayerSubject Subject() const override {
        std::string sid = RunningUserSid();
        std::string name = AccountNameOf(sid, true);
        return {LayerSubject::Kind::Person, LocalPolicyKind::AllUsers, std::move(sid), std::move(name)};
    }
    std::string Close() noexcept override { return {}; }

private:
    RegistryStore& store_;
    std::string caption_;
};

}  // namespace

std::unique_ptr<Target> MakeRunningUserTarget(RegistryStore& store, const std::string& logonName) {
    return std::make_unique<RunningUserTarget>(store, logonName);
}

}  // namespace regtweak
