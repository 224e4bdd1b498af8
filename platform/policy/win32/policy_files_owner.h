#pragma once
// Which running copy of the program writes a policy folder's files. All four kinds of local policy
// write the local computer policy's Machine\Registry.pol and gpt.ini, so two copies on different
// policies would interleave their writes there: each copy holds a name per folder it writes (in the
// program's namespace, owned_name.h) while it reads that folder's files for its merge and writes them.

#include <vector>

#include "platform/policy/local_policy_files.h"
#include "platform/profiles/owned_name.h"

namespace regtweak {

// How long OK waits for another copy to finish writing: a copy writes four small files at most, and
// waits for each at most about two seconds while another program has it open.
inline constexpr DWORD kPolicyFilesWaitMs = 10000;

class PolicyFilesOwnership {
public:
    // Takes the folders of files, waiting up to waitMs for a copy that writes them. Throws
    // EUserTargetError, naming the folder, when a copy still writes it or something that is not a copy
    // holds its name.
    static PolicyFilesOwnership Take(const LocalPolicyFiles& files, DWORD waitMs = kPolicyFilesWaitMs);

private:
    explicit PolicyFilesOwnership(std::vector<OwnedName> names) : names_(std::move(names)) {}
    std::vector<OwnedName> names_;
};

}  // namespace regtweak
