#pragma once
// What the targets other than the running user share: this copy of the program owns them for as long as
// the object lives, and OK on them never touches the running session.

#include <string>
#include <utility>

#include "app/targets/user_targets.h"
#include "platform/profiles/mount_owner.h"

namespace regtweak {

class OwnedTarget : public Target {
public:
    OwnedTarget(ProfileOwnership owned, std::string caption, std::string id)
        : owned_(std::move(owned)), caption_(std::move(caption)), id_(std::move(id)) {}

    std::string Id() const override { return id_; }
    std::string Caption() const override { return caption_; }
    bool SessionEffects() const override { return false; }

protected:
    const ProfileOwnership& Owned() const { return owned_; }

private:
    ProfileOwnership owned_;
    std::string caption_;
    std::string id_;
};

}  // namespace regtweak
