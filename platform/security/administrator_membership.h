#pragma once
// Whether an account counts as an administrator for the Group Policy client, which applies the
// administrators' local policy to an account whose token holds the local Administrators group and the
// non-administrators' policy to every other one. Asking may take as long as a domain controller takes
// to answer, so callers with a window ask on a thread of their own.

#include <string>

namespace regtweak {

class AdministratorMembership {
public:
    virtual ~AdministratorMembership() = default;
    AdministratorMembership() = default;
    AdministratorMembership(const AdministratorMembership&) = delete;
    AdministratorMembership& operator=(const AdministratorMembership&) = delete;
    AdministratorMembership(AdministratorMembership&&) = delete;
    AdministratorMembership& operator=(AdministratorMembership&&) = delete;

    // For the account of that SID ("S-1-5-21-..."): the running user's from the token it logged on with,
    // another account's as its next logon will count it. Throws std::runtime_error with the reason.
    // Called on any thread, and by several at once.
    virtual bool IsAdministrator(const std::string& sid) = 0;
};

}  // namespace regtweak
