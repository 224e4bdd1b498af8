#pragma once
// What the program owns in a Group Policy object's two Registry.pol files: the thirty settings' values
// and the allowed-programs key, in the order the export and OK on a local policy write their entries.
// A cleared setting under the Policies keys is written as "**del.<name>", since the Group Policy client
// takes a value there away again only when told; one outside them (the menu delay, the minimise
// animation, the service timeout) as no entry at all, since the client would delete each person's own
// value, or the one Windows ships, at every refresh. Entries in forms the program never writes stay
// where they are, even for its own values: a "**soft." entry another program left for one of those three
// still sets the value where a user has none, and the window shows it so.

#include <vector>

#include "platform/policy/policy_store.h"

namespace regtweak {

std::vector<OwnedPolicyValue> SettingsPolicyValues();

}  // namespace regtweak
