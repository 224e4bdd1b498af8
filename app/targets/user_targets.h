#pragma once
// Whose per-user settings the window shows and OK writes: the running user, another profile of this
// machine, or the default profile new accounts are made from. The program lists and opens the real
// ones (win32_user_targets.h); window tests give their own, over memory stores.

#include <memory>
#include <string>
#include <vector>

#include "platform/registry_store.h"

namespace regtweak {

// The per-user root of a user other than the running one, open while the window works on it.
class OpenTarget {
public:
    virtual ~OpenTarget() = default;
    OpenTarget() = default;
    OpenTarget(const OpenTarget&) = delete;
    OpenTarget& operator=(const OpenTarget&) = delete;
    OpenTarget(OpenTarget&&) = delete;
    OpenTarget& operator=(OpenTarget&&) = delete;

    // The store whose per-user root is this target's.
    virtual RegistryStore& Store() = 0;
    // GroupBox1's caption while the window shows it.
    virtual std::string Caption() const = 0;
    // Which choice it was opened from (TargetChoice::id).
    virtual std::string Id() const = 0;
    // Lets go of the root: empty when done, otherwise the message saying whose hive stays mounted and
    // why; the target then works as before and Release may be tried again. Never throws.
    virtual std::string Release() noexcept = 0;
};

struct TargetChoice {
    std::string text;  // as the list shows it
    std::string id;    // kRunningUserId, a SID, or kDefaultProfileId
};
inline constexpr char kRunningUserId[] = "";
inline constexpr char kDefaultProfileId[] = "*default";

class UserTargets {
public:
    virtual ~UserTargets() = default;
    UserTargets() = default;
    UserTargets(const UserTargets&) = delete;
    UserTargets& operator=(const UserTargets&) = delete;
    UserTargets(UserTargets&&) = delete;
    UserTargets& operator=(UserTargets&&) = delete;

    // The running user first, the other profiles sorted by name, the default profile last.
    virtual std::vector<TargetChoice> Choices() = 0;
    // Nothing for the running user. Throws EUserTargetError with a message naming the user.
    virtual std::unique_ptr<OpenTarget> Open(const TargetChoice& choice) = 0;
};

}  // namespace regtweak
