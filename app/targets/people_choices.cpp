#include "app/targets/people_choices.h"

#include <algorithm>
#include <utility>

#include "platform/profiles/sid_text.h"

namespace regtweak {

std::vector<TargetChoice> PeopleChoices(
    const PeopleOnThisComputer& people,
    const std::function<bool(const std::string&, const std::string&)>& before) {
    // The running user's name comes with the profiles', looked up once and within the same bound.
    TargetChoice running{people.runningName, kRunningUserId};
    std::vector<TargetChoice> choices;
    std::vector<TargetChoice> others;
    const bool sessionIsAnother =
        !people.sessionSid.empty() && !EqualAsciiNoCase(people.sessionSid, people.runningSid);
    for (const UserProfile& profile : people.profiles) {
        if (EqualAsciiNoCase(profile.sid, people.runningSid)) {
            if (!profile.account.empty()) running.text = profile.account;
        } else if (sessionIsAnother && EqualAsciiNoCase(profile.sid, people.sessionSid)) {
            choices.push_back({profile.ListText() + kSessionUserMark, profile.sid});
        } else {
            others.push_back({profile.ListText(), profile.sid});
        }
    }
    choices.push_back(std::move(running));
    std::stable_sort(others.begin(), others.end(),
                     [&](const TargetChoice& a, const TargetChoice& b) { return before(a.text, b.text); });
    choices.insert(choices.end(), others.begin(), others.end());
    return choices;
}

}  // namespace regtweak
