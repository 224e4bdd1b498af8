#include "app/targets/target_hold.h"

#include <utility>

#include "platform/errors.h"

namespace regtweak {

TargetHold::TargetHold(Target& target, Report report, Closed closed)
    : target_(target), store_(target.Open()), report_(std::move(report)), closed_(std::move(closed)) {}

TargetHold::~TargetHold() {
    if (released_) return;
    if (std::string failure = target_.Close(); !failure.empty()) {
        if (report_) report_(failure);
    } else if (closed_) {
        closed_();
    }
}

void TargetHold::Release() {
    released_ = true;
    if (std::string failure = target_.Close(); !failure.empty()) throw EUserTargetError(failure);
    if (closed_) closed_();
}

}  // namespace regtweak
