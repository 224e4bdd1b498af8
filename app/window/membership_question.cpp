#include "app/window/membership_question.h"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace regtweak {

struct MembershipQuestion::Slot {
    std::mutex mutex;
    std::optional<MembershipAnswer> answer;
};

MembershipQuestion::MembershipQuestion(HWND window, std::shared_ptr<AdministratorMembership> lookup,
                                       std::string sid, WPARAM number)
    : slot_(std::make_shared<Slot>()), number_(number) {
    std::thread([slot = slot_, lookup = std::move(lookup), sid = std::move(sid), window, number] {
        MembershipAnswer answer;
        try {
            answer.state = lookup->IsAdministrator(sid) ? MembershipAnswer::State::Administrator
                                                        : MembershipAnswer::State::NotAdministrator;
        } catch (const std::exception& e) {
            answer.state = MembershipAnswer::State::Unknown;
            answer.reason = e.what();
        } catch (...) {
            // Nothing may leave a thread's function: the process would end.
            answer.state = MembershipAnswer::State::Unknown;
        }
        {
            const std::lock_guard<std::mutex> lock(slot->mutex);
            slot->answer = std::move(answer);
        }
        // A window gone by now takes no message: the post fails, and nothing else is touched.
        PostMessageW(window, kMembershipAnswered, number, 0);
    }).detach();
}

std::optional<MembershipAnswer> MembershipQuestion::Answer() const {
    const std::lock_guard<std::mutex> lock(slot_->mutex);
    return slot_->answer;
}

}  // namespace regtweak
