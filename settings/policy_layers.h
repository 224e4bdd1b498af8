#pragma once
// What the machine's other local Group Policies decide for a setting. The Group Policy client applies
// the local policies in layers, a later one winning a conflict: the local computer policy ("Все
// пользователи"), then the administrators' or the non-administrators' policy, then the account's own.
// A value one of them sets is what the people get, whatever the window writes below it.
//
// Portable: the machine is asked through LocalPolicyMachine, each layer's files are read through the same
// reader and store as the window's own policy, and the account's membership of the Administrators group
// comes in as an answer its caller got (on a thread of its own: it may wait on the network). What is
// decided here is said in words by layer_note.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/policy/policy_machine.h"
#include "settings/catalogue.h"
#include "settings/form_port.h"
#include "settings/form_state.h"
#include "settings/layer_subject.h"

namespace regtweak {

// What is known of the account's membership of the local Administrators group.
struct MembershipAnswer {
    enum class State {
        Asking,            // the look-up has not answered yet
        Administrator,     // the administrators' policy applies
        NotAdministrator,  // the non-administrators' policy applies
        Unknown,           // the look-up failed or did not answer in time
    };
    State state = State::Asking;
    std::string reason;  // Unknown: why
};

// Whether reading the layers of subject takes the account's membership: a person's registry and an
// account's own policy have one of the two group policies among their layers.
bool NeedsMembership(const LayerSubject& subject);

// How a layer stands to what the window shows.
enum class LayerPlace {
    Below,    // a policy applied before the window's: it acts where the window's says nothing
    Above,    // a policy applied after the window's for some of its people, and winning for them
    Applies,  // a policy applied to the person (or the new accounts) whose registry the window shows
};

struct PolicyLayer {
    std::string name;  // as the pane names it: "Все пользователи", "Не администраторы", an account's name
    LayerPlace place = LayerPlace::Applies;
    std::string whom;                // Above: for whom it wins, "не администраторов"
    bool machineHalf = false;        // whether the machine-wide setting is its to say
    std::optional<FormState> state;  // what loading it gives a window; empty when it could not be read
    std::string failure;             // why it could not be read
};

struct PolicyLayers {
    LayerSubject subject;
    std::vector<PolicyLayer> layers;  // in the order the client applies them
    // Why the group policy of the account is not among the layers (its membership is being asked or
    // could not be learnt), when a group policy exists that it could have been.
    std::optional<MembershipAnswer> membershipMissing;
    // Why the accounts' own policies are not among the layers.
    std::string accountsFailure;
};

// Reads every other local policy that applies to the subject's people. Never throws for a layer: a file
// that cannot be read is that layer's failure.
PolicyLayers ReadPolicyLayers(const LayerSubject& subject, LocalPolicyMachine& machine,
                              const MembershipAnswer& membership);

// One layer's state of the setting: the mark and, when set, what the window would hold for it.
struct LayerSetting {
    const PolicyLayer* layer = nullptr;
    CheckMark mark = CheckMark::Mixed;
    std::string detail;  // set: the box's text or the count of programs, empty for a flag
};

// What decides the setting for the people of the window's target.
struct LayerOutcome {
    enum class Kind {
        Nothing,          // no other layer sets it
        Below,            // the window's policy says nothing and a policy below decides
        ThisOverrides,    // the window's policy sets it over a policy below
        OverriddenAbove,  // policies applied after the window's set it for some of its people
        Decided,          // a person's registry or the default profile: a policy decides it
    };
    Kind kind = Kind::Nothing;
    std::vector<LayerSetting> setters;  // every layer that sets it, in the client's order
    LayerSetting winner;                // Below, Decided: the last of them; ThisOverrides: the window's own
    bool sameAsWindow = false;          // Decided: the window holds what the policy sets
    // Layers that could not be read, and whether the membership kept a group policy out, for this setting.
    std::vector<const PolicyLayer*> unread;
    bool membershipMissing = false;
};

// window is the window's own state, which on a policy target is that policy's.
LayerOutcome DecideLayers(const PolicyLayers& layers, List list, int index, const FormPort& window);

}  // namespace regtweak
