#pragma once
// A file's and its folder's security read from the system, for the decision of file_trust.h.

#include <optional>
#include <string>

#include "platform/security/file_trust.h"

namespace regtweak {

struct FileSecurityAnswer {
    std::optional<ObjectSecurity> file;  // nothing: there is no such file (yet)
    ObjectSecurity folder;
    // Why the security could not be read (a share that does not say); empty when it was.
    std::string unreadable;
};

// path is full (full_path.h).
FileSecurityAnswer ReadFileSecurity(const std::string& path);

// "DOMAIN\name" for a SID string, or the SID string itself when it names nobody the system knows.
std::string AccountNameOfSid(const std::string& sid);

}  // namespace regtweak
