#pragma once
// Whose per-user settings the program works on: the running user, another user's account (a name,
// DOMAIN\name or a SID string), the default profile, one of the machine's local Group Policies, or a
// Group Policy object of a domain. The command line names it (command_line.h).

#include <string>

namespace regtweak {

struct UserTarget {
    enum class Kind {
        RunningUser,
        Account,
        DefaultProfile,
        PolicyAllUsers,
        PolicyNonAdministrators,
        PolicyAdministrators,
        PolicyAccount,
        DomainPolicy
    };
    Kind kind = Kind::RunningUser;
    std::string account;  // Account and PolicyAccount: as the command line gave it; DomainPolicy: the
                          // object's display name or {GUID}
    // DomainPolicy: the domain's DNS name and its controller, empty for the defaults (the computer's
    // domain, its PDC emulator).
    std::string domain{};
    std::string server{};

    bool operator==(const UserTarget&) const = default;
};

}  // namespace regtweak
