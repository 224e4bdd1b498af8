#pragma once
// One of the machine's local Group Policies as a target: the window loads from its Registry.pol files
// and OK writes them, raises the version in gpt.ini and asks the Group Policy client to apply them.
// Nothing of the running session or of anyone's registry changes.

#include <memory>
#include <string>

#include "app/targets/user_targets.h"
#include "platform/policy/local_policies.h"
#include "platform/policy/local_policy_files.h"
#include "platform/policy/win32/local_policy_machine.h"

namespace regtweak {

// The id of a local policy's target ("*policy:" and its command-line value), as the user dialog's
// entries and OpenById name it.
std::string LocalPolicyId(const LocalPolicy& policy);

// account is the local account's SID and name for LocalPolicyKind::Account, empty otherwise. Throws
// EUserTargetError where the machine does not apply that policy (an edition without Group Policy, the
// multiple local policies on a domain controller), or when another running copy works on it.
std::unique_ptr<Target> OpenLocalPolicy(LocalPolicyMachine& machine, LocalPolicyKind kind,
                                        const std::string& accountSid = {},
                                        const std::string& accountName = {});

}  // namespace regtweak
