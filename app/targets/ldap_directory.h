#pragma once
// A domain's directory over LDAP (wldap32, looked up when a domain policy is first opened: most runs
// never need it). Every bind is Negotiate (Kerberos, or NTLM where Kerberos cannot be had) with signing
// and sealing asked for, so that neither the credentials nor the changes cross the network readable or
// alterable, and a domain that requires signed LDAP accepts it.

#include <memory>
#include <string>

#include "platform/policy/policy_directory.h"

namespace regtweak {

// Which domain and which of its controllers; empty for the defaults: the computer's own domain, and its
// PDC emulator (as the Group Policy Management Console uses by default), found with DsGetDcNameW and
// DS_PDC_REQUIRED and confirmed by the domain object's fSMORoleOwner.
struct DomainChoice {
    std::string domain;  // DNS name
    std::string server;  // host name or address
};

// Connects and binds (domain_bind.h: the remembered credential "RegTweak/<domain>", the running user,
// then the system's prompt when mayPrompt). Throws EUserTargetError naming the domain and why.
std::unique_ptr<PolicyDirectory> ConnectToDomain(const DomainChoice& choice, bool mayPrompt);

}  // namespace regtweak
