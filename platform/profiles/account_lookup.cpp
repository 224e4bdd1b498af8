#include "platform/profiles/account_lookup.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace regtweak {
namespace {

constexpr std::uint32_t kNotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY

// Starting a thread costs far more than a look-up that the system answers from its cache (under Wine
// on a busy machine, about 8 ms against half of one): a few workers share the SIDs. One that waits on an
// unreachable domain must not hold the others' answers back, so while no answer comes in for a spell,
// another worker is started, up to a limit.
constexpr std::size_t kFirstWorkers = 4;
constexpr std::size_t kMostWorkers = 32;
constexpr std::chrono::milliseconds kStall{100};

// What the caller and the workers share; each worker holds it until it stops, so it outlives a caller
// that stopped waiting.
struct PendingAnswers {
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::string> sids;
    std::vector<AccountAnswer> answers;
    std::size_t next = 0;  // the first SID no worker has taken
    std::size_t done = 0;  // how many are answered
};

AccountAnswer Unanswered(const std::string& sid, std::uint32_t error) {
    AccountAnswer answer;
    answer.sid = sid;
    answer.error = error;
    return answer;
}

void Work(const std::shared_ptr<PendingAnswers>& pending,
          const std::shared_ptr<const AccountLookup>& lookup) {
    for (;;) {
        std::size_t index = 0;
        std::string sid;
        {
            const std::lock_guard lock(pending->mutex);
            if (pending->next == pending->sids.size()) return;
            index = pending->next++;
            sid = pending->sids[index];
        }
        AccountAnswer answer;
        try {
            answer = lookup->BySid(sid);
            answer.sid = sid;
        } catch (...) {
            // Nothing may leave a thread; a look-up that failed this way is a SID that did not resolve.
            answer = Unanswered(sid, kNotEnoughMemory);
        }
        const std::lock_guard lock(pending->mutex);
        pending->answers[index] = std::move(answer);
        ++pending->done;
        pending->answered.notify_all();
    }
}

bool StartWorker(const std::shared_ptr<PendingAnswers>& pending,
                 const std::shared_ptr<const AccountLookup>& lookup) {
    try {
        std::thread([pending, lookup] { Work(pending, lookup); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

std::string AccountAnswer::FullName() const {
    return domain.empty() ? name : domain + "\\" + name;
}

std::vector<AccountAnswer> LookUpSidsUntil(const std::vector<std::string>& sids,
                                           const std::shared_ptr<const AccountLookup>& lookup,
                                           std::chrono::steady_clock::time_point deadline) {
    const auto pending = std::make_shared<PendingAnswers>();
    pending->sids = sids;
    for (const std::string& sid : sids) pending->answers.push_back(Unanswered(sid, kAnswerTooLate));

    std::size_t workers = 0;
    while (workers < std::min(kFirstWorkers, sids.size()) && StartWorker(pending, lookup)) ++workers;
    std::unique_lock lock(pending->mutex);
    // Without a single worker nothing will ever answer.
    while (workers > 0 && pending->done < sids.size()) {
        const std::size_t before = pending->done;
        const auto until = std::min(deadline, std::chrono::steady_clock::now() + kStall);
        pending->answered.wait_until(lock, until, [&] { return pending->done == sids.size(); });
        if (std::chrono::steady_clock::now() >= deadline) break;
        if (pending->done == before && pending->next < sids.size() && workers < kMostWorkers) {
            lock.unlock();
            if (StartWorker(pending, lookup)) ++workers;
            lock.lock();
        }
    }
    // Nobody reads what comes later: the workers finish the look-up they are in and take no other.
    pending->next = sids.size();
    return pending->answers;
}

}  // namespace regtweak
