#pragma once
// Whose per-user settings the window shows and OK writes: the running user, another profile of this
// machine, the default profile new accounts are made from, or one of the machine's local Group Policies. Each
// is a Target; the program lists and opens the real ones (win32_user_targets.h), window tests give their own
// over memory stores.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/registry_store.h"
#include "settings/layer_subject.h"

namespace regtweak {

class PolicyStore;

// One choice of whose registry. The window holds a target for as long as it works on it, but holds its
// registry only while it reads or writes: between a load and OK another user's hive is not mounted, so
// that user can log on meanwhile.
class Target {
public:
    virtual ~Target() = default;
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    Target(Target&&) = delete;
    Target& operator=(Target&&) = delete;

    // Which choice it is (TargetChoice::id).
    virtual std::string Id() const = 0;
    // GroupBox1's caption while the window shows it.
    virtual std::string Caption() const = 0;
    // Whether OK also tells the running session: only the running user's own settings may change the
    // session and the shell of the administrator who runs the program, and only when the session is that
    // user's own (not a pupil's session in which a teacher typed an administrator's password).
    virtual bool SessionEffects() const = 0;
    // A warning to show once, after the window has first loaded the target (nothing held open then);
    // empty when there is none.
    virtual std::string Warning() const { return {}; }
    // Makes the registry reachable and gives the store whose per-user root is this target's; opening an
    // open target gives the same store. Throws EUserTargetError with a message naming the user.
    virtual RegistryStore& Open() = 0;
    // After OK's writes through the open store: puts them where the target keeps them, when that is not
    // the store itself, and gives the store to read them back from. Throws with the message to show.
    virtual RegistryStore& Commit() { return Open(); }
    // While open, a local policy's store, whose settings have a third state ("Не задано"): the window
    // shows it and OK states it before Commit. Null for a registry.
    virtual PolicyStore* Policy() { return nullptr; }
    // Which of the machine's local policies apply to the same people (policy_layers.h). Asked only when
    // the window first needs the layers, never at start.
    virtual LayerSubject Subject() const { return {}; }
    // Lets go of what Open took. Every key opened through the store must be closed first. Empty when
    // done; otherwise the message saying whose hive stays mounted and why, and the target stays open
    // on a valid root, so that Close may be tried again. Never throws.
    virtual std::string Close() noexcept = 0;
};

struct TargetChoice {
    std::string text;  // as the list shows it
    std::string id;    // kRunningUserId, a SID, or kDefaultProfileId
};
inline constexpr char kRunningUserId[] = "";
inline constexpr char kDefaultProfileId[] = "*default";

// The running user's own registry: always reachable, nothing to let go of. ownsSession says whether the
// session the program runs in is the running user's own, asked when OK needs it; left empty, it is.
std::unique_ptr<Target> MakeRunningUserTarget(RegistryStore& store, const std::string& logonName,
                                              std::function<bool()> ownsSession = {});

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
    // Throws EUserTargetError with a message naming the user.
    virtual std::unique_ptr<Target> Open(const TargetChoice& choice) = 0;
    // Lets go of what copies of the program that were killed, or ended with the session, left mounted.
    // A message for each one that stays.
    virtual std::vector<std::string> UnloadAbandoned() { return {}; }
};

}  // namespace regtweak
