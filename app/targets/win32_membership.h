#pragma once
// Whether an account counts as an administrator for the Group Policy client, as Windows answers
// (administrator_membership.h). The running user's from its own token: under User Account Control that
// is the filtered token, whose Administrators group is for denying only, so the full token linked to it
// is asked, as the client's is the full one. Another account's from an Authz context built from its SID:
// the groups its next logon would have, local groups with no domain controller to ask, which
// NetUserGetLocalGroups by name would need for a domain account. authz.dll is loaded when first asked.

#include "platform/security/administrator_membership.h"

namespace regtweak {

class Win32AdministratorMembership final : public AdministratorMembership {
public:
    bool IsAdministrator(const std::string& sid) override;
};

}  // namespace regtweak
