#include "fake_accounts.h"

#include "platform/profiles/sid_text.h"
#include "platform/text/ascii_text.h"

namespace regtweak::test {
namespace {

AccountAnswer AnswerOf(const FakeAccount& account) {
    AccountAnswer answer;
    answer.error = 0;
    answer.sid = account.sid;
    answer.domain = account.domain;
    answer.name = account.name;
    answer.kind = account.kind;
    return answer;
}

}  // namespace

AccountAnswer FakeAccounts::BySid(const std::string& sid) const {
    std::unique_lock lock(mutex_);
    ++sidLookUps_[sid];
    released_.wait(lock, [&] { return releasing_ || !held_.contains(sid); });
    for (const FakeAccount& account : accounts_) {
        if (EqualAsciiNoCase(account.sid, sid)) return AnswerOf(account);
    }
    AccountAnswer unknown;
    unknown.sid = sid;
    return unknown;
}

AccountAnswer FakeAccounts::ByName(const std::string& name) const {
    {
        const std::lock_guard lock(mutex_);
        nameLookUps_.push_back(name);
    }
    const std::size_t slash = name.find('\\');
    for (const FakeAccount& account : accounts_) {
        const bool matches = slash == std::string::npos
                                 ? EqualAsciiNoCase(account.name, name)
                                 : EqualAsciiNoCase(account.domain, name.substr(0, slash)) &&
                                       EqualAsciiNoCase(account.name, name.substr(slash + 1));
        if (matches) {
            AccountAnswer answer = AnswerOf(account);
            // LookupAccountNameW gives no name back; the one asked for stands in, as the system look-up has
            // it.
            answer.name = name;
            return answer;
        }
    }
    return {};
}

void FakeAccounts::Hold(const std::string& sid) {
    const std::lock_guard lock(mutex_);
    held_.insert(sid);
}

void FakeAccounts::Release() {
    {
        const std::lock_guard lock(mutex_);
        releasing_ = true;
    }
    released_.notify_all();
}

std::map<std::string, int> FakeAccounts::SidLookUps() const {
    const std::lock_guard lock(mutex_);
    return sidLookUps_;
}

std::vector<std::string> FakeAccounts::NameLookUps() const {
    const std::lock_guard lock(mutex_);
    return nameLookUps_;
}

}  // namespace regtweak::test
