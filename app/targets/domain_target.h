#pragma once
// A domain's Group Policy object as a target: the window loads from the Registry.pol files in the
// object's folder on SYSVOL, and OK writes them as the domain's editor does ([MS-GPOL] 3.3.4.5,
// [MS-GPREG] 2.1): the files first, then GPT.INI, then the directory object in one modify; if the modify
// fails the files are put back. Nothing of the running session, of anyone's registry or of the machine's
// local policies changes.

#include <memory>
#include <string>

#include "app/targets/ldap_directory.h"
#include "app/targets/user_targets.h"
#include "platform/policy/policy_directory.h"

namespace regtweak {

// nameOrGuid: the object's display name or "{GUID}". The directory is connected and bound already.
// Throws EUserTargetError naming the object when it cannot be found or read.
std::unique_ptr<Target> OpenDomainPolicy(std::unique_ptr<PolicyDirectory> directory,
                                         const std::string& nameOrGuid);

}  // namespace regtweak
