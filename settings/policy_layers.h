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
    Domain,   // a domain's policy: the client applies it after every local one, so it wins over them all
};

struct PolicyLayer {
    std::string name;  // as the pane names it: "Все пользователи", "Не администраторы", an account's name
    LayerPlace place = LayerPlace::Applies;
    std::string whom;                // Above: for whom it wins, "не администраторов"
    bool machineHalf = false;        // whether the machine-wide setting is its to say
    bool userHalf = true;            // whether the settings of a person are (a domain's computer half: not)
    std::string folder;              // Domain: its folder on SYSVOL, where its files are read
    std::optional<FormState> state;  // what loading it gives a window; empty when it could not be read
    std::string failure;             // why it could not be read
};

// The domain's policies the client last applied to the subject's people, as the machine recorded them.
// Their files are on SYSVOL, which may not answer: they are read on a thread of the window's own, within
// a bound.
struct DomainLayers {
    enum class State {
        None,     // no domain policy applies (a computer outside a domain, or no subject)
        Reading,  // listed; their files are being read
        Read,     // each one read, or its failure said
        Unknown,  // the list of applied policies could not be read: why is the reason
    };
    State state = State::None;
    std::vector<PolicyLayer> policies;  // place Domain, in the client's order
    std::string reason;
};

// The domain's policies applied to the subject's people: for a person and an account's policy the
// account's (State\<SID>) and the computer's (State\Machine), which alone says the machine-wide setting;
// for the other subjects the computer's alone, as no one account's stands for theirs. Their files not
// read yet. Never throws: a list that cannot be read is State::Unknown.
DomainLayers ListDomainLayers(const LayerSubject& subject, LocalPolicyMachine& machine);
// Reads each listed policy's file; what may wait on the network. A file that cannot be read is that
// policy's failure.
void ReadDomainLayers(DomainLayers& domain, LocalPolicyMachine& machine);

struct PolicyLayers {
    LayerSubject subject;
    std::vector<PolicyLayer> layers;  // in the order the client applies them
    // Why the group policy of the account is not among the layers (its membership is being asked or
    // could not be learnt), when a group policy exists that it could have been.
    std::optional<MembershipAnswer> membershipMissing;
    // Why the accounts' own policies are not among the layers.
    std::string accountsFailure;
    // The domain's, applied after all of them.
    DomainLayers domain;
};

// Reads every other local policy that applies to the subject's people. Never throws for a layer: a file
// that cannot be read is that layer's failure.
PolicyLayers ReadPolicyLayers(const LayerSubject& subject, LocalPolicyMachine& machine,
                              const MembershipAnswer& membership, DomainLayers domain = {});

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
        Domain,           // a domain's policy sets it, over every local policy and the registry
    };
    Kind kind = Kind::Nothing;
    std::vector<LayerSetting> setters;  // every layer that sets it, in the client's order
    LayerSetting winner;                // Below, Decided: the last of them; ThisOverrides: the window's own
    bool sameAsWindow = false;          // Decided: the window holds what the policy sets
    // Layers that could not be read, and whether the membership kept a group policy out, for this setting.
    std::vector<const PolicyLayer*> unread;
    bool membershipMissing = false;
    // The domain's policies that could not be read and come after every policy that sets the setting:
    // any of them may decide it.
    std::vector<const PolicyLayer*> domainUnread;
    // The domain's policies are still being read, or their list could not be read (its reason).
    bool domainReading = false;
    std::string domainFailure;
};

// window is the window's own state, which on a policy target is that policy's.
LayerOutcome DecideLayers(const PolicyLayers& layers, List list, int index, const FormPort& window);

}  // namespace regtweak
