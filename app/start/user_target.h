#pragma once
// Whose per-user settings the program works on, and how the command line names it:
// `/user:<account>` (a name, DOMAIN\name or a SID string), `/defaultprofile`, or one of the machine's
// local Group Policies, `/policy:all`, `/policy:nonadmins`, `/policy:admins` or `/policy:<account>`;
// case-insensitive and also with '-'. Without any, the running user.

#include <span>
#include <string>
#include <string_view>
#include <variant>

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

// A command line the program refuses, with the Russian text the error box shows.
struct CommandLineError {
    std::string message;

    bool operator==(const CommandLineError&) const = default;
};

// args are the arguments after the program's own name, UTF-8.
std::variant<UserTarget, CommandLineError> ParseCommandLine(std::span<const std::string> args);

}  // namespace regtweak
