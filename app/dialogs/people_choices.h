#pragma once
// The people the user dialog offers, in its order: the session's own user first when the program runs
// as someone else (a teacher's administrator password typed into a pupil's session), marked so; then the
// running user; then everybody else's profile, sorted by name.

#include <functional>
#include <string>
#include <vector>

#include "app/targets/user_targets.h"
#include "platform/profiles/user_profiles.h"

namespace regtweak {

inline constexpr char kSessionUserMark[] = " (пользователь этого сеанса)";

struct PeopleOnThisComputer {
    std::vector<UserProfile> profiles;  // as ListUserProfiles gives them, names looked up within its bound
    std::string runningSid;
    std::string runningName;     // shown when the running user's own profile has no name
    std::string sessionAccount;  // "DOMAIN\name" or "name"; empty when it cannot be told
};

// before orders two entries' texts as the dialog sorts them. The session's user is found among the
// profiles by the names already looked up, so that the list keeps the listing's bound: a profile whose
// name did not come in time is not taken for anybody's.
std::vector<TargetChoice> PeopleChoices(
    const PeopleOnThisComputer& people,
    const std::function<bool(const std::string&, const std::string&)>& before);

}  // namespace regtweak
