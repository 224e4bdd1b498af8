#include "app/window/membership_question.h"

#include <exception>
#include <utility>

namespace regtweak {

MembershipQuestion::MembershipQuestion(HWND window, std::shared_ptr<AdministratorMembership> lookup,
                                       std::string sid, WPARAM number)
    : asked_(window, kMembershipAnswered, number, [lookup = std::move(lookup), sid = std::move(sid)] {
          MembershipAnswer answer;
          try {
              answer.state = lookup->IsAdministrator(sid) ? MembershipAnswer::State::Administrator
                                                          : MembershipAnswer::State::NotAdministrator;
          } catch (const std::exception& e) {
              answer.state = MembershipAnswer::State::Unknown;
              answer.reason = e.what();
          } catch (...) {
              answer.state = MembershipAnswer::State::Unknown;
          }
          return answer;
      }) {}

std::optional<MembershipAnswer> MembershipQuestion::Answer() const {
    return asked_.Get();
}

}  // namespace regtweak
