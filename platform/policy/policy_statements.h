#pragma once
// A Registry.pol read as the statements it makes, each placed at the byte offset of its entry: a value
// entry sets the value, "**del.<name>" deletes it, "**delvals." empties the key, and every other
// instruction ("**soft.", "**deletevalues", ...) is kept whole for the reader to judge.

#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/regfile/reg_file.h"
#include "platform/registry/registry_store.h"

namespace regtweak {

// root: CurrentUser for a User\Registry.pol, LocalMachine for a Machine\Registry.pol.
std::vector<RegStatement> PolicyStatements(const PolicyFile& file, PredefinedRoot root);

}  // namespace regtweak
