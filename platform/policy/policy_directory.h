#pragma once
// A domain's directory as a domain policy target needs it: one connection to a domain controller, bound
// as someone, that finds a Group Policy object and reads and writes the few attributes the editor
// changes. The real one speaks LDAP (app/targets/ldap_directory.h); tests give their own.

#include <string>
#include <string_view>
#include <vector>

#include "platform/policy/domain_policy.h"

namespace regtweak {

// A groupPolicyContainer below CN=Policies,CN=System of the domain.
struct DirectoryPolicyObject {
    std::string dn;
    std::string guid;  // "{...}", the object's cn
    std::string displayName;
    std::string fileSysPath;  // gPCFileSysPath: the object's folder on SYSVOL
    DirectoryPolicy values;
};

class PolicyDirectory {
public:
    virtual ~PolicyDirectory() = default;
    PolicyDirectory() = default;
    PolicyDirectory(const PolicyDirectory&) = delete;
    PolicyDirectory& operator=(const PolicyDirectory&) = delete;
    PolicyDirectory(PolicyDirectory&&) = delete;
    PolicyDirectory& operator=(PolicyDirectory&&) = delete;

    // The domain's DNS name, as the caption names it.
    virtual std::string Domain() const = 0;
    // The domain controller it works with, for the object's folder on that server (FolderOnServer).
    virtual std::string Server() const = 0;
    // Every Group Policy object of the domain, in the directory's order.
    virtual std::vector<DirectoryPolicyObject> List() = 0;
    // The object by its display name or by "{GUID}". Throws EUserTargetError naming what was asked for
    // when no object, or more than one, answers to it.
    virtual DirectoryPolicyObject Find(std::string_view nameOrGuid) = 0;
    // The object's values now. Throws EUserTargetError.
    virtual DirectoryPolicy Read(const std::string& dn) = 0;
    // One modify of the object: versionNumber, and each list that differs from before. Throws
    // EUserTargetError with a message that names a missing right.
    virtual void Write(const std::string& dn, const DirectoryPolicy& before,
                       const DirectoryPolicy& after) = 0;
};

}  // namespace regtweak
