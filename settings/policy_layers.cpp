#include "settings/policy_layers.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "platform/policy/local_policy_files.h"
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

constexpr char kAdministratorsSid[] = "S-1-5-32-544";
constexpr char kAllUsers[] = "Все пользователи";
constexpr char kNonAdministrators[] = "Не администраторы";
constexpr char kAdministrators[] = "Администраторы";

// One layer to read: what the pane says of it and where its files are.
struct LayerPlan {
    PolicyLayer layer;
    LocalPolicyFiles files;
};

class LayerPlanner {
public:
    LayerPlanner(const LayerSubject& subject, LayerMachine& machine, PolicyLayers& result)
        : subject_(subject), machine_(machine), result_(result), system32_(machine.SystemFolder()) {}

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
                Add(LocalPolicyKind::AllUsers, kAllUsers, LayerPlace::Below);
                if (subject_.policy == LocalPolicyKind::Account) AddGroupOfAccount(LayerPlace::Below);
                break;
            case LayerSubject::Kind::Person:
                Add(LocalPolicyKind::AllUsers, kAllUsers, LayerPlace::Applies, {}, true);
                if (!multiple) break;
                AddGroupOfAccount(LayerPlace::Applies);
                Add(LocalPolicyKind::Account, subject_.name.empty() ? subject_.sid : subject_.name,
                    LayerPlace::Applies, {}, false, subject_.sid);
                break;
            case LayerSubject::Kind::DefaultProfile:
                // A new account is not an administrator until someone makes it one.
                Add(LocalPolicyKind::AllUsers, kAllUsers, LayerPlace::Applies, {}, true);
                if (multiple)
                    Add(LocalPolicyKind::NonAdministrators, kNonAdministrators, LayerPlace::Applies);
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
        Add(LocalPolicyKind::NonAdministrators, kNonAdministrators, LayerPlace::Above, "не администраторов");
        Add(LocalPolicyKind::Administrators, kAdministrators, LayerPlace::Above, "администраторов");
        try {
            for (const LayerMachine::AccountPolicy& account : machine_.AccountPolicies())
                Add(LocalPolicyKind::Account, account.name, LayerPlace::Above,
                    "пользователя " + Quoted(account.name), false, account.sid);
        } catch (const std::runtime_error& e) {
            result_.problems.push_back("Не удалось перечислить политики отдельных учётных записей: " +
                                       std::string(e.what()));
        }
    }

    // The group policy the account gets by its membership of the local Administrators group.
    void AddGroupOfAccount(LayerPlace place) {
        try {
            const std::vector<std::string> groups = machine_.LocalGroupsOf(subject_.sid, subject_.name);
            if (std::find(groups.begin(), groups.end(), kAdministratorsSid) != groups.end()) {
                Add(LocalPolicyKind::Administrators, kAdministrators, place);
            } else {
                Add(LocalPolicyKind::NonAdministrators, kNonAdministrators, place);
            }
        } catch (const std::runtime_error& e) {
            // Where neither group has a policy, which group it is changes nothing worth saying.
            if (!AnyGroupPolicy()) return;
            const std::string& account = subject_.name.empty() ? subject_.sid : subject_.name;
            result_.problems.push_back("Не удалось узнать, входит ли " + Quoted(account) +
                                       " в группу администраторов, поэтому политики \"Администраторы\" и "
                                       "\"Не администраторы\" не учтены: " +
                                       e.what());
        }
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
    LayerMachine& machine_;
    PolicyLayers& result_;
    std::string system32_;
    std::vector<LayerPlan> plans_;
};

PolicyFile ReadLayerFile(LayerMachine& machine, const std::string& path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = machine.ReadFile(path);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("не удалось прочитать файл " + Quoted(path) + ": " + e.what());
    }
    return ReadPolicyFile(path, std::move(bytes));
}

void ReadLayer(LayerMachine& machine, LayerPlan& plan) {
    try {
        PolicyFile user = ReadLayerFile(machine, plan.files.UserPol());
        PolicyFile computer =
            plan.layer.machineHalf ? ReadLayerFile(machine, plan.files.MachinePol()) : PolicyFile::Read({});
        PolicyStore store(std::move(user), std::move(computer), SettingsPolicyValues());
        StateForm form;
        std::string letters;
        ReadSettings(form, store, &store, letters);
        plan.layer.state = std::move(form.state);
    } catch (const std::exception& e) {
        plan.layer.failure = e.what();
    }
}

// What a layer, or the window, holds for a setting, in the words of the pane.
std::string StateWords(const Setting& setting, const FormPort& form) {
    const ChosenSetting chosen = ChooseSetting(form, setting);
    if (chosen.mark != CheckMark::Checked) return "отключено";
    switch (setting.kind) {
        case Kind::DriveMask:
            return "включено, скрываемые диски: " + form.BoxText(setting.box);
        case Kind::ProgramList:
            return "включено, разрешённых программ: " + std::to_string(chosen.programs.size());
        case Kind::TextValue:
            return "включено, значение " + chosen.text;
        case Kind::Flag:
        case Kind::TextFlag:
            break;
    }
    return "включено";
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

std::string LayerLine(const PolicyLayer& layer, const std::string& words) {
    std::string line = "Локальная политика " + Quoted(layer.name) + ": " + words;
    if (layer.place == LayerPlace::Above) line += " — перекрывает эту политику для " + layer.whom;
    return line;
}

// What the client does with the last layer that sets the setting, for the registry the window shows.
std::string Outcome(LayerSubject::Kind subject, const PolicyLayer& winner, const std::string& words,
                    bool same) {
    const std::string source = "состояние из политики " + Quoted(winner.name);
    if (subject == LayerSubject::Kind::DefaultProfile) {
        if (same)
            return "Когда новый пользователь войдёт в систему, клиент групповой политики установит то же " +
                   source + ".";
        return "Когда новый пользователь войдёт в систему, клиент групповой политики установит этому "
               "параметру " +
               source + " (" + words + "), поэтому изменение здесь на новых пользователей не подействует.";
    }
    if (same)
        return "Клиент групповой политики восстанавливает это " + source +
               " при каждом обновлении политики и входе в систему.";
    return "Клиент групповой политики при следующем обновлении политики или входе в систему вернёт этому "
           "параметру " +
           source + " (" + words + "), поэтому изменение здесь не сохранится.";
}

}  // namespace

PolicyLayers ReadPolicyLayers(const LayerSubject& subject, LayerMachine& machine) {
    PolicyLayers result;
    result.subject = subject.kind;
    if (subject.kind == LayerSubject::Kind::None || !machine.AppliesLocalPolicies()) return result;
    std::vector<LayerPlan> plans = LayerPlanner(subject, machine, result).Plan();
    for (LayerPlan& plan : plans) {
        ReadLayer(machine, plan);
        result.layers.push_back(std::move(plan.layer));
    }
    return result;
}

std::string LayerNote(const PolicyLayers& layers, List list, int index, const FormPort& window) {
    const std::size_t at = CatalogueIndexOf(list, index);
    if (at == kCatalogue.size()) return {};
    const Setting& setting = kCatalogue[at];
    std::vector<std::string> lines = layers.problems;
    const PolicyLayer* winner = nullptr;
    std::string winnerWords;
    for (const PolicyLayer& layer : layers.layers) {
        if (!layer.state) {
            lines.push_back("Локальная политика " + Quoted(layer.name) + " не прочитана: " + layer.failure);
            continue;
        }
        if (setting.list == List::Users && !layer.machineHalf) continue;
        StateForm form;
        form.state = *layer.state;
        if (form.Mark(list, index) == CheckMark::Mixed) continue;
        const std::string words = StateWords(setting, form);
        lines.push_back(LayerLine(layer, words));
        winner = &layer;
        winnerWords = words;
    }
    if (winner != nullptr) {
        if (layers.subject == LayerSubject::Kind::Policy) {
            lines.emplace_back(
                "Клиент групповой политики применяет их вместе с этой при каждом обновлении политики и входе "
                "в "
                "систему; где параметр задают несколько политик, действует применённая последней: сначала "
                "\"Все пользователи\", затем \"Администраторы\" или \"Не администраторы\", затем политика "
                "учётной записи.");
        } else {
            StateForm form;
            form.state = *winner->state;
            lines.push_back(
                Outcome(layers.subject, *winner, winnerWords, SameAsWindow(setting, form, window)));
        }
    }
    std::string note;
    for (const std::string& line : lines) {
        if (!note.empty()) note += "\r\n";
        note += line;
    }
    return note;
}

}  // namespace regtweak
