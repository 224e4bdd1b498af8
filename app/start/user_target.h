#pragma once
// Whose per-user settings the program works on: the running user, another user's account (a name,
// DOMAIN\name or a SID string), the default profile, or one of the machine's local Group Policies. The
// command line names it (command_line.h).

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
        PolicyAccount
    };
    Kind kind = Kind::RunningUser;
    std::string account;  // Account and PolicyAccount: as the command line gave it

    bool operator==(const UserTarget&) const = default;
};

}  // namespace regtweak
