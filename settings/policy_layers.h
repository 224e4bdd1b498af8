#pragma once
// What the machine's other local Group Policies set for a setting, said under its description. The
// Group Policy client applies the local policies in layers at every background refresh and logon, a
// later one winning a conflict: the local computer policy ("Все пользователи"), then the
// administrators' or the non-administrators' policy, then the account's own. A value one of them sets
// comes back over whatever the window writes, so the window names them.
//
// Portable: the machine is asked through LayerMachine (win32_policy_layers.h answers for Windows), and
// each layer's files are read through the same reader and store as the window's own policy.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/catalogue.h"
#include "settings/form_port.h"
#include "settings/form_state.h"
#include "settings/layer_subject.h"

namespace regtweak {

// What the layers need to know of the machine.
class LayerMachine {
public:
    virtual ~LayerMachine() = default;
    LayerMachine() = default;
    LayerMachine(const LayerMachine&) = delete;
    LayerMachine& operator=(const LayerMachine&) = delete;
    LayerMachine(LayerMachine&&) = delete;
    LayerMachine& operator=(LayerMachine&&) = delete;

    // The real System32 folder, without a trailing backslash.
    virtual std::string SystemFolder() = 0;
    // Whether the edition applies local policies at all (Home and the other Core editions do not).
    virtual bool AppliesLocalPolicies() = 0;
    // Whether it has the multiple local policies (a domain controller has only the computer's).
    virtual bool HasMultipleLocalPolicies() = 0;
    // The SIDs ("S-1-5-32-544") of the local groups the account (LayerSubject::name; the SID when the
    // name is empty) belongs to, those it belongs to through another group included, as the Group Policy
    // client counts them. Throws std::runtime_error with the reason.
    virtual std::vector<std::string> LocalGroupsOf(const std::string& sid, const std::string& name) = 0;
    // The accounts with a policy of their own: the folders below GroupPolicyUsers other than the two
    // groups', each with the account's name (the SID when it has none).
    struct AccountPolicy {
        std::string sid;
        std::string name;
    };
    virtual std::vector<AccountPolicy> AccountPolicies() = 0;
    // The bytes of a file, nothing when there is none. Throws std::runtime_error with the reason.
    virtual std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) = 0;
};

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
    LayerSubject::Kind subject = LayerSubject::Kind::None;
    std::vector<PolicyLayer> layers;  // in the order the client applies them
    // What kept layers out (the group membership that could not be learnt), said for every setting.
    std::vector<std::string> problems;
};

// Reads every other local policy that applies to the subject's people. Never throws for a layer: a file
// that cannot be read is that layer's failure.
PolicyLayers ReadPolicyLayers(const LayerSubject& subject, LayerMachine& machine);

// The lines said under the description of the setting at index in list, given what the window holds;
// empty when no other layer sets it and nothing kept a layer out. Lines end with "\r\n" between them.
std::string LayerNote(const PolicyLayers& layers, List list, int index, const FormPort& window);

}  // namespace regtweak
