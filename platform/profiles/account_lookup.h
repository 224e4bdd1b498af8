#pragma once
// Whose a SID is, and whose a name is, as the system's account look-up answers: the seam between the
// profile list and LookupAccountSidW / LookupAccountNameW. On a computer away from its domain each of
// those can take seconds, so a list of profiles looks its names up side by side and waits for them
// only so long (LookUpSidsUntil). Portable: the system's own look-up is in system_account_lookup.h.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace regtweak {

// The Win32 codes the answers carry, spelt out so that this header stays portable.
inline constexpr std::uint32_t kAccountNotMapped = 1332;  // ERROR_NONE_MAPPED: no such account
inline constexpr std::uint32_t kAnswerTooLate = 1460;     // ERROR_TIMEOUT: not answered within the bound

// SID_NAME_USE, as far as choosing whose settings to change tells the kinds apart.
enum class AccountKind {
    User,      // SidTypeUser: a person's account (or a service's own)
    Group,     // SidTypeGroup, SidTypeAlias (the built-in groups), SidTypeWellKnownGroup (SYSTEM, Everyone)
    Domain,    // SidTypeDomain: a domain, or this computer's name
    Computer,  // SidTypeComputer
    Other,     // deleted, invalid, unknown, a label or a logon session
};

struct AccountAnswer {
    std::uint32_t error = kAccountNotMapped;  // 0 when the account resolved, else the Win32 reason
    std::string sid;                          // "S-1-5-21-..."
    std::string domain;                       // "CORP", the computer's name; empty for some well-known ones
    std::string name;                         // "ivan"
    AccountKind kind = AccountKind::Other;

    bool Resolved() const { return error == 0; }
    // "DOMAIN\name", or "name" when there is no domain.
    std::string FullName() const;
};

// Called from several threads at once; a call may block for as long as the system takes.
class AccountLookup {
public:
    virtual ~AccountLookup() = default;
    // As LookupAccountSidW answers for the SID ("S-1-..." as LooksLikeSid accepts it), the answer's sid
    // in the form the registry's keys use ("S-1-5-21-...", the authority in decimal).
    virtual AccountAnswer BySid(const std::string& sid) const = 0;
    // As LookupAccountNameW answers for "name", "DOMAIN\name" or "name@domain".
    virtual AccountAnswer ByName(const std::string& name) const = 0;
};

// How long a listing or a search of the profiles keeps its caller waiting for names, in all.
inline constexpr std::chrono::milliseconds kNameLookupBound{2000};
// The command line's: no window waits, so every name is waited for; a day stands for no bound without
// overflowing a time point.
inline constexpr std::chrono::milliseconds kEveryNameAnswered = std::chrono::hours(24);

// The answers for the SIDs, in their order, each looked up once, on worker threads. Returns when all
// are in or at `deadline`, whichever is first; an answer not in by then has kAnswerTooLate. The workers
// own the look-up and where they put their answers, so one that answers later touches nothing of the
// caller's. A thread that cannot be started is done without; when none can be, no SID is answered.
std::vector<AccountAnswer> LookUpSidsUntil(const std::vector<std::string>& sids,
                                           const std::shared_ptr<const AccountLookup>& lookup,
                                           std::chrono::steady_clock::time_point deadline);

}  // namespace regtweak
