#include "app/targets/target_hold.h"

#include <utility>

#include "platform/errors.h"

namespace regtweak {

TargetHold::TargetHold(Target& target, Report report)
    : target_(target), store_(target.Open()), report_(std::move(report)) {}

TargetHold::~TargetHold() {
    if (released_) return;
    if (std::string failure = target_.Close(); !failure.empty() && report_) report_(failure);
}

void TargetHold::Release() {
    released_ = true;
    if (std::string failure = target_.Close(); !failure.empty()) throw EUserTargetError(failure);
}

}  // namespace regtweak
