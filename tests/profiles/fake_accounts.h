#pragma once
// An account look-up over a table, answering as LookupAccountSidW and LookupAccountNameW do on Windows,
// where Wine knows none of the accounts a test needs (a domain's, a group's Russian name, an Entra
// account). It counts what it is asked and can hold chosen SIDs back, as a look-up waiting for an
// unreachable domain does.

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/profiles/account_lookup.h"

namespace regtweak::test {

struct FakeAccount {
    std::string sid;
    std::string domain;
    std::string name;
    AccountKind kind;
};

class FakeAccounts final : public AccountLookup {
public:
    // In the order Windows searches a bare name: the well-known names, the built-in domain, this
    // computer's own accounts, then the domain's.
    explicit FakeAccounts(std::vector<FakeAccount> accounts) : accounts_(std::move(accounts)) {}

    // The row of the SID, or kAccountNotMapped. A held SID answers only once Release() is called.
    AccountAnswer BySid(const std::string& sid) const override;
    // "DOMAIN\name" names the row with both; a bare name the first row of that name. Names compare without
    // case in ASCII, as Windows compares them without case throughout.
    AccountAnswer ByName(const std::string& name) const override;

    void Hold(const std::string& sid);
    void Release();
    // How many times BySid was asked about each SID.
    std::map<std::string, int> SidLookUps() const;
    std::vector<std::string> NameLookUps() const;

private:
    std::vector<FakeAccount> accounts_;
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    std::set<std::string> held_;
    bool releasing_ = false;
    mutable std::map<std::string, int> sidLookUps_;
    mutable std::vector<std::string> nameLookUps_;
};

}  // namespace regtweak::test
