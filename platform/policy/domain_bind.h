#pragma once
// Who the program binds to a domain controller as, in this order, each bind signed and sealed: the
// program's own remembered credential for that domain (how an administrator's workgroup laptop reaches a
// domain), then the user who runs the program, then, only when a window is shown, the credential the
// administrator types into the system's prompt once, remembered when the prompt's box says so. Portable:
// the binds, the remembered credentials and the prompt are the caller's.

#include <optional>
#include <string>

namespace regtweak {

// A password lives here only from where it was read or typed to the bind, and never goes into a message
// or a log.
struct DomainCredential {
    std::string user;    // "name", or "name@domain" with domain empty
    std::string domain;  // NetBIOS or DNS name of the user's domain; empty for a UPN
    std::string password;
};

// "DOMAIN\name" into its two parts; "name@domain" and a bare name stay whole as the user.
DomainCredential CredentialOf(const std::string& userName, std::string password);

class DomainBinds {
public:
    virtual ~DomainBinds() = default;
    DomainBinds() = default;
    DomainBinds(const DomainBinds&) = delete;
    DomainBinds& operator=(const DomainBinds&) = delete;
    DomainBinds(DomainBinds&&) = delete;
    DomainBinds& operator=(DomainBinds&&) = delete;

    // Binds as who, or as the running user for nothing. False when the controller refused these
    // credentials; throws EUserTargetError when it cannot be reached at all.
    virtual bool Bind(const DomainCredential* who) = 0;
    // The program's remembered credential for the domain, if the administrator saved one.
    virtual std::optional<DomainCredential> Remembered() = 0;
    virtual void Remember(const DomainCredential& who) = 0;
    // The system's credential prompt, once; nothing when no window may be shown or it was cancelled.
    struct Typed {
        DomainCredential who;
        bool remember = false;
    };
    virtual std::optional<Typed> Prompt() = 0;
};

// Binds in the order above. Throws EUserTargetError naming the domain and whom it refused.
void BindToDomain(DomainBinds& binds, const std::string& domain, const std::string& runningUser);

}  // namespace regtweak
