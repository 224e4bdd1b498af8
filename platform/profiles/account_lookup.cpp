#include "platform/profiles/account_lookup.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace regtweak {
namespace {

constexpr std::uint32_t kNotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY

// What the caller and the look-up threads share; each thread holds it until it has answered, so it
// outlives a caller that stopped waiting.
struct PendingAnswers {
    std::mutex mutex;
    std::condition_variable allIn;
    std::vector<AccountAnswer> answers;
    std::size_t outstanding = 0;
};

AccountAnswer Unanswered(const std::string& sid, std::uint32_t error) {
    AccountAnswer answer;
    answer.sid = sid;
    answer.error = error;
    return answer;
}

void Answer(PendingAnswers& pending, std::size_t index, AccountAnswer answer) {
    const std::lock_guard lock(pending.mutex);
    pending.answers[index] = std::move(answer);
    if (--pending.outstanding == 0) pending.allIn.notify_all();
}

}  // namespace

std::string AccountAnswer::FullName() const {
    return domain.empty() ? name : domain + "\\" + name;
}

std::vector<AccountAnswer> LookUpSidsWithin(const std::vector<std::string>& sids,
                                            std::shared_ptr<const AccountLookup> lookup,
                                            std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const auto pending = std::make_shared<PendingAnswers>();
    for (const std::string& sid : sids) pending->answers.push_back(Unanswered(sid, kAnswerTooLate));
    for (std::size_t i = 0; i < sids.size(); ++i) {
        {
            const std::lock_guard lock(pending->mutex);
            ++pending->outstanding;
        }
        try {
            std::thread([pending, lookup, i, sid = sids[i]] {
                AccountAnswer answer;
                try {
                    answer = lookup->BySid(sid);
                    answer.sid = sid;
                } catch (...) {
                    // Nothing may leave a thread; a look-up that failed this way is a SID that did not
                    // resolve.
                    answer = Unanswered(sid, kNotEnoughMemory);
                }
                Answer(*pending, i, std::move(answer));
            }).detach();
        } catch (const std::system_error&) {
            Answer(*pending, i, Unanswered(sids[i], kNotEnoughMemory));
        }
    }
    std::unique_lock lock(pending->mutex);
    pending->allIn.wait_until(lock, deadline, [&] { return pending->outstanding == 0; });
    return pending->answers;
}

}  // namespace regtweak
