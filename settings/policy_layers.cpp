#include "settings/policy_layers.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "platform/policy/applied_policies.h"
#include "platform/policy/local_policies.h"
#include "platform/policy/local_policy_files.h"
#include "platform/policy/policy_folder.h"
#include "platform/policy/policy_messages.h"
#include "platform/policy/policy_store.h"
#include "platform/text/quoted.h"
#include "settings/chosen_setting.h"
#include "settings/load_settings.h"
#include "settings/policy_marks.h"
#include "settings/policy_values.h"
#include "settings/read_settings.h"

namespace regtweak {
namespace {

std::string NameOf(LocalPolicyKind kind) {
    return std::string(LocalPolicyOf(kind)->name);
}
std::string PeopleOf(LocalPolicyKind kind) {
    return std::string(LocalPolicyOf(kind)->people);
}

// One layer to read: what the pane says of it and where its files are.
struct LayerPlan {
    PolicyLayer layer;
    LocalPolicyFiles files;
};

class LayerPlanner {
public:
    LayerPlanner(const LayerSubject& subject, LocalPolicyMachine& machine, const MembershipAnswer& membership,
                 PolicyLayers& result)
        : subject_(subject),
          machine_(machine),
          membership_(membership),
          result_(result),
          system32_(machine.SystemFolder()) {}

    std::vector<LayerPlan> Plan() {
        const bool multiple = machine_.HasMultipleLocalPolicies();
        switch (subject_.kind) {
            case LayerSubject::Kind::None:
                break;
            case LayerSubject::Kind::Policy:
                if (subject_.policy == LocalPolicyKind::AllUsers) {
                    if (multiple) AddAccountsAbove();
                    break;
                }
                Add(LocalPolicyKind::AllUsers, NameOf(LocalPolicyKind::AllUsers), LayerPlace::Below);
                if (subject_.policy == LocalPolicyKind::Account) AddGroupOfAccount(LayerPlace::Below);
                break;
            case LayerSubject::Kind::Person:
                Add(LocalPolicyKind::AllUsers, NameOf(LocalPolicyKind::AllUsers), LayerPlace::Applies, {},
                    true);
                if (!multiple) break;
                AddGroupOfAccount(LayerPlace::Applies);
                Add(LocalPolicyKind::Account, subject_.name.empty() ? subject_.sid : subject_.name,
                    LayerPlace::Applies, {}, false, subject_.sid);
                break;
            case LayerSubject::Kind::DefaultProfile:
                // A new account is not an administrator until someone makes it one.
                Add(LocalPolicyKind::AllUsers, NameOf(LocalPolicyKind::AllUsers), LayerPlace::Applies, {},
                    true);
                if (multiple)
                    Add(LocalPolicyKind::NonAdministrators, NameOf(LocalPolicyKind::NonAdministrators),
                        LayerPlace::Applies);
                break;
        }
        return std::move(plans_);
    }

private:
    void Add(LocalPolicyKind kind, std::string name, LayerPlace place, std::string whom = {},
             bool machineHalf = false, const std::string& sid = {}) {
        PolicyLayer layer;
        layer.name = std::move(name);
        layer.place = place;
        layer.whom = std::move(whom);
        layer.machineHalf = machineHalf;
        plans_.push_back({std::move(layer), LocalPolicyFilesOf(system32_, kind, sid)});
    }

    void AddAccountsAbove() {
        for (LocalPolicyKind kind : {LocalPolicyKind::NonAdministrators, LocalPolicyKind::Administrators})
            Add(kind, NameOf(kind), LayerPlace::Above, PeopleOf(kind));
        try {
            for (const LocalPolicyMachine::AccountPolicy& account : machine_.AccountPolicies())
                Add(LocalPolicyKind::Account, account.name, LayerPlace::Above,
                    "пользователя " + Quoted(account.name), false, account.sid);
        } catch (const std::runtime_error& e) {
            result_.accountsFailure = e.what();
        }
    }

    // The group policy the account gets by its membership of the local Administrators group.
    void AddGroupOfAccount(LayerPlace place) {
        switch (membership_.state) {
            case MembershipAnswer::State::Administrator:
                Add(LocalPolicyKind::Administrators, NameOf(LocalPolicyKind::Administrators), place);
                return;
            case MembershipAnswer::State::NotAdministrator:
                Add(LocalPolicyKind::NonAdministrators, NameOf(LocalPolicyKind::NonAdministrators), place);
                return;
            case MembershipAnswer::State::Asking:
            case MembershipAnswer::State::Unknown:
                break;
        }
        // Where neither group has a policy, which group it is changes nothing worth saying.
        if (AnyGroupPolicy()) result_.membershipMissing = membership_;
    }

    bool AnyGroupPolicy() {
        return std::ranges::any_of(
            std::array{LocalPolicyKind::Administrators, LocalPolicyKind::NonAdministrators},
            [this](LocalPolicyKind kind) {
                try {
                    return machine_.ReadFile(LocalPolicyFilesOf(system32_, kind).UserPol()).has_value();
                } catch (const std::runtime_error&) {
                    return true;  // a file there, or something in its place
                }
            });
    }

    const LayerSubject& subject_;
    LocalPolicyMachine& machine_;
    const MembershipAnswer& membership_;
    PolicyLayers& result_;
    std::string system32_;
    std::vector<LayerPlan> plans_;
};

PolicyFile ReadLayerFile(LocalPolicyMachine& machine, const std::string& path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = machine.ReadFile(path);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("не удалось прочитать файл " + Quoted(path) + ": " + e.what());
    }
    return ReadPolicyFile(path, std::move(bytes));
}

// A layer's state as loading it would give a window, or its failure.
void ReadLayerState(LocalPolicyMachine& machine, PolicyLayer& layer, const std::string& userPol,
                    const std::string& machinePol) {
    try {
        PolicyFile user = layer.userHalf ? ReadLayerFile(machine, userPol) : PolicyFile::Read({});
        PolicyFile computer = layer.machineHalf ? ReadLayerFile(machine, machinePol) : PolicyFile::Read({});
        PolicyStore store(std::move(user), std::move(computer), SettingsPolicyValues());
        StateForm form;
        std::string letters;
        ReadSettings(form, store, &store, letters);
        layer.state = std::move(form.state);
    } catch (const std::exception& e) {
        layer.failure = e.what();
    }
}

// The domain's policies recorded for one half: the account's (sid) or the computer's.
void AddDomainHalf(DomainLayers& domain, LocalPolicyMachine& machine, const std::string& sid,
                   bool computerHalf) {
    for (const AppliedPolicyEntry& entry : machine.AppliedPolicies(sid)) {
        // The local policies are in the list too; their layers are read from System32 already.
        if (!IsDomainPolicy(entry)) continue;
        PolicyLayer layer;
        layer.folder = PolicyFolderOfEntry(entry.fileSysPath);
        layer.name = NameOfEntry(entry);
        if (layer.name.empty()) layer.name = layer.folder;
        layer.place = LayerPlace::Domain;
        layer.machineHalf = computerHalf;
        layer.userHalf = !computerHalf;
        domain.policies.push_back(std::move(layer));
    }
}

// What a form holds for a set setting beyond its mark.
std::string DetailOf(const Setting& setting, const FormPort& form) {
    switch (setting.kind) {
        case Kind::DriveMask:
            return form.BoxText(setting.box);
        case Kind::ProgramList:
            return std::to_string(form.Programs().size());
        case Kind::TextValue:
            return form.BoxText(setting.box);
        case Kind::Flag:
        case Kind::TextFlag:
            break;
    }
    return {};
}

LayerSetting SettingOf(const PolicyLayer* layer, const Setting& setting, const FormPort& form) {
    LayerSetting result{layer, form.Mark(setting.list, setting.index), {}};
    if (result.mark == CheckMark::Checked) result.detail = DetailOf(setting, form);
    return result;
}

// Whether the window would store for the setting what the layer does.
bool SameAsWindow(const Setting& setting, const FormPort& layer, const FormPort& window) {
    try {
        const ChosenSetting a = ChooseSetting(layer, setting);
        const ChosenSetting b = ChooseSetting(window, setting);
        return a.On() == b.On() && a.dword == b.dword && a.text == b.text && a.programs == b.programs;
    } catch (const std::exception&) {
        return false;  // a drive box the window cannot store differs from any policy
    }
}

}  // namespace

bool NeedsMembership(const LayerSubject& subject) {
    return subject.kind == LayerSubject::Kind::Person ||
           (subject.kind == LayerSubject::Kind::Policy && subject.policy == LocalPolicyKind::Account);
}

PolicyLayers ReadPolicyLayers(const LayerSubject& subject, LocalPolicyMachine& machine,
                              const MembershipAnswer& membership, DomainLayers domain) {
    PolicyLayers result;
    result.subject = subject;
    result.domain = std::move(domain);
    if (subject.kind == LayerSubject::Kind::None || !machine.AppliesLocalPolicies()) return result;
    std::vector<LayerPlan> plans = LayerPlanner(subject, machine, membership, result).Plan();
    for (LayerPlan& plan : plans) {
        ReadLayerState(machine, plan.layer, plan.files.UserPol(), plan.files.MachinePol());
        result.layers.push_back(std::move(plan.layer));
    }
    return result;
}

DomainLayers ListDomainLayers(const LayerSubject& subject, LocalPolicyMachine& machine) {
    DomainLayers domain;
    if (subject.kind == LayerSubject::Kind::None) return domain;
    const bool account =
        subject.kind == LayerSubject::Kind::Person ||
        (subject.kind == LayerSubject::Kind::Policy && subject.policy == LocalPolicyKind::Account);
    try {
        if (account && !subject.sid.empty()) AddDomainHalf(domain, machine, subject.sid, false);
        AddDomainHalf(domain, machine, LocalPolicyMachine::kComputerHalf, true);
    } catch (const std::runtime_error& e) {
        domain.policies.clear();
        domain.state = DomainLayers::State::Unknown;
        domain.reason = e.what();
        return domain;
    }
    domain.state = domain.policies.empty() ? DomainLayers::State::None : DomainLayers::State::Reading;
    return domain;
}

void ReadDomainLayers(DomainLayers& domain, LocalPolicyMachine& machine) {
    for (PolicyLayer& layer : domain.policies)
        ReadLayerState(machine, layer, UserRegistryPol(layer.folder), MachineRegistryPol(layer.folder));
    if (domain.state == DomainLayers::State::Reading) domain.state = DomainLayers::State::Read;
}

LayerOutcome DecideLayers(const PolicyLayers& layers, List list, int index, const FormPort& window) {
    LayerOutcome outcome;
    const std::size_t at = CatalogueIndexOf(list, index);
    if (at == kCatalogue.size()) return outcome;
    const Setting& setting = kCatalogue[at];
    // The machine-wide setting is the computer policy's alone: no group or account policy has it.
    const bool machineWide = setting.list == List::Users;
    outcome.membershipMissing = layers.membershipMissing.has_value() && !machineWide;
    outcome.domainReading = layers.domain.state == DomainLayers::State::Reading;
    if (layers.domain.state == DomainLayers::State::Unknown) outcome.domainFailure = layers.domain.reason;
    // The client's order: every local policy, then the domain's.
    std::vector<const PolicyLayer*> order;
    for (const PolicyLayer& layer : layers.layers) order.push_back(&layer);
    if (layers.domain.state == DomainLayers::State::Read) {
        for (const PolicyLayer& layer : layers.domain.policies) order.push_back(&layer);
    }
    const PolicyLayer* lastSetter = nullptr;
    // Each unread domain policy with the count of setters before it.
    std::vector<std::pair<const PolicyLayer*, std::size_t>> unreadDomain;
    for (const PolicyLayer* each : order) {
        const PolicyLayer& layer = *each;
        if (machineWide ? !layer.machineHalf : !layer.userHalf) continue;
        if (!layer.state) {
            outcome.unread.push_back(&layer);
            if (layer.place == LayerPlace::Domain) unreadDomain.emplace_back(&layer, outcome.setters.size());
            continue;
        }
        StateForm form;
        form.state = *layer.state;
        if (form.Mark(list, index) == CheckMark::Mixed) continue;
        outcome.setters.push_back(SettingOf(&layer, setting, form));
        lastSetter = &layer;
    }
    for (const auto& [layer, settersBefore] : unreadDomain) {
        if (settersBefore == outcome.setters.size()) outcome.domainUnread.push_back(layer);
    }
    if (lastSetter == nullptr) return outcome;
    outcome.winner = outcome.setters.back();
    if (lastSetter->place == LayerPlace::Domain) {
        outcome.kind = LayerOutcome::Kind::Domain;
    } else if (layers.subject.kind != LayerSubject::Kind::Policy) {
        outcome.kind = LayerOutcome::Kind::Decided;
        StateForm form;
        form.state = *lastSetter->state;
        outcome.sameAsWindow = SameAsWindow(setting, form, window);
    } else if (lastSetter->place == LayerPlace::Above) {
        outcome.kind = LayerOutcome::Kind::OverriddenAbove;
    } else if (window.Mark(list, index) == CheckMark::Mixed) {
        outcome.kind = LayerOutcome::Kind::Below;
    } else {
        outcome.kind = LayerOutcome::Kind::ThisOverrides;
        outcome.winner = SettingOf(nullptr, setting, window);
    }
    return outcome;
}

}  // namespace regtweak
