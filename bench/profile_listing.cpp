// The user dialog's list with 200 profiles planted in the system's ProfileList (Wine's, in the bench's
// own prefix; put back as it was afterwards): with the system's account look-up, and with one that
// sleeps 3 s a SID, as on a laptop away from its domain, which the listing must not wait out.
// Prints "profile-listing system N best_ms median_ms named" and
// "profile-listing sleeping N best_ms median_ms worst_ms named bound_ms".

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "planted_profiles.h"
#include "platform/profiles/user_profiles.h"

namespace {

constexpr int kProfiles = 200;
const std::string kDomain = "S-1-5-21-1618033988-749894848-204586834-";

class SleepingLookup final : public regtweak::AccountLookup {
public:
    regtweak::AccountAnswer BySid(const std::string& sid) const override {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        regtweak::AccountAnswer answer;
        answer.sid = sid;
        return answer;
    }
    regtweak::AccountAnswer ByName(const std::string&) const override { return {}; }
};

struct Figures {
    std::vector<double> times;
    std::size_t named = 0;  // of the planted profiles, in the last run
};

Figures Measure(int runs, const std::shared_ptr<const regtweak::AccountLookup>& lookup) {
    using Clock = std::chrono::steady_clock;
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const std::vector<regtweak::UserProfile> profiles = regtweak::ListUserProfiles(lookup);
        figures.times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::size_t planted = 0;
        figures.named = 0;
        for (const regtweak::UserProfile& p : profiles) {
            if (!p.sid.starts_with(kDomain)) continue;
            ++planted;
            if (!p.account.empty()) ++figures.named;
        }
        if (planted != kProfiles)
            throw std::runtime_error("listed " + std::to_string(planted) + " of the planted profiles");
    }
    std::sort(figures.times.begin(), figures.times.end());
    return figures;
}

}  // namespace

int wmain() {
    try {
        std::vector<regtweak::test::PlantedEntry> entries;
        for (int i = 0; i < kProfiles; ++i) {
            const std::string rid = std::to_string(2000 + i);
            entries.push_back({kDomain + rid, "user" + rid, 0u, {"NTUSER.DAT"}});
        }
        regtweak::test::PlantedProfiles planted(entries);
        // One listing first: the first reading of the planted keys pays for the server's caches.
        Measure(1, regtweak::SystemAccountLookup());
        const Figures system = Measure(5, regtweak::SystemAccountLookup());
        std::printf("profile-listing system %d %.1f %.1f %zu\n", kProfiles, system.times.front(),
                    system.times[system.times.size() / 2], system.named);
        std::fflush(stdout);
        const Figures sleeping = Measure(3, std::make_shared<SleepingLookup>());
        std::printf("profile-listing sleeping %d %.1f %.1f %.1f %zu %lld\n", kProfiles,
                    sleeping.times.front(), sleeping.times[sleeping.times.size() / 2], sleeping.times.back(),
                    sleeping.named, static_cast<long long>(regtweak::kNameLookupBound.count()));
        std::fflush(stdout);
        const std::string left = planted.Restore();
        if (!left.empty()) {
            std::fprintf(stderr, "profile-listing: ProfileList is not as it was:\n%s", left.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "profile-listing: %s\n", e.what());
        return 1;
    }
    return 0;
}
