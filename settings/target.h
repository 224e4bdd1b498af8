#pragma once
// Whose per-user settings are read and written: one choice of whose registry, as the window and the runs
// without a window hold it. The real targets are Win32 (app/targets/); tests give their own over memory
// stores. Portable, so that the one read and the one write (read_settings.h, write_settings.h) take it.

#include <string>

#include "platform/registry/registry_store.h"
#include "settings/layer_subject.h"

namespace regtweak {

// A registry keeps two states of a setting; a local policy's files a third ("Не задано").
enum class TargetKind { Registry, Policy };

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

    // Whether it is a registry or a local policy, open or not.
    virtual TargetKind Kind() const { return TargetKind::Registry; }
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

}  // namespace regtweak
