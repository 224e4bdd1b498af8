#include "app/dialogs/people_choices.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/profiles/sid_text.h"
#include "platform/text/ascii_text.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// Account names compare without case, in any script ("CORP\Ученик" is "corp\ученик").
bool SameName(const std::string& a, const std::string& b) {
    const std::wstring wideA = Widen(a);
    const std::wstring wideB = Widen(b);
    return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool IsSessionUser(const UserProfile& profile, const std::string& sessionAccount) {
    if (sessionAccount.empty() || profile.account.empty()) return false;
    // A session that names no domain names the account alone.
    if (sessionAccount.find('\\') == std::string::npos) return SameName(profile.name, sessionAccount);
    return SameName(profile.account, sessionAccount);
}

}  // namespace

std::vector<TargetChoice> PeopleChoices(
    const PeopleOnThisComputer& people,
    const std::function<bool(const std::string&, const std::string&)>& before) {
    // The running user's name comes with the profiles', looked up once and within the same bound.
    TargetChoice running{people.runningName, kRunningUserId};
    std::vector<TargetChoice> choices;
    std::vector<TargetChoice> others;
    for (const UserProfile& profile : people.profiles) {
        if (EqualAsciiNoCase(profile.sid, people.runningSid)) {
            if (!profile.account.empty()) running.text = profile.account;
        } else if (IsSessionUser(profile, people.sessionAccount)) {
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
