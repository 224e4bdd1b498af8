#include "settings/layer_note.h"

#include "platform/policy/local_policies.h"
#include "platform/text/quoted.h"
#include "platform/text/utf.h"

namespace regtweak {

const std::string_view kLayersRule =
    "Клиент групповой политики применяет локальные политики по очереди: \"Все пользователи\", затем "
    "\"Администраторы\" или \"Не администраторы\", затем политику учётной записи; где параметр задают "
    "несколько, действует последняя. Политики пользователя применяются при входе в систему (при быстром "
    "входе — иногда лишь со второго входа), политики компьютера — при его запуске; затем примерно каждые "
    "90 минут, но параметры реестра — только если какая-нибудь политика изменилась, если обработка политики "
    "реестра не настроена на применение и неизменившихся политик.";

const std::string_view kDomainRule =
    "Политики домена клиент применяет после всех локальных: параметр, заданный политикой домена, "
    "перекрывает любую локальную политику.";

namespace {

const Setting& SettingAt(List list, int index) {
    return kCatalogue[CatalogueIndexOf(list, index)];
}

std::string Words(const Setting& setting, const LayerSetting& state) {
    if (state.mark != CheckMark::Checked) return "отключено";
    switch (setting.kind) {
        case Kind::DriveMask:
            return "скрыты диски " + state.detail;
        case Kind::ProgramList:
            return "разрешено программ: " + state.detail;
        case Kind::TextValue:
            return "значение " + state.detail;
        case Kind::Flag:
        case Kind::TextFlag:
            break;
    }
    return "включено";
}

// Whom the outcome is for: the people of the window's target. The machine-wide setting is nobody's in
// particular, and its long description leaves room for a short line only.
std::string People(const LayerSubject& subject, const Setting& setting) {
    if (setting.list == List::Users) return {};
    switch (subject.kind) {
        case LayerSubject::Kind::Policy:
            if (const LocalPolicy* policy = LocalPolicyOf(subject.policy)) return std::string(policy->people);
            return Quoted(subject.name.empty() ? subject.sid : subject.name);
        case LayerSubject::Kind::DefaultProfile:
            return "новых пользователей";
        case LayerSubject::Kind::Person:
        case LayerSubject::Kind::None:
            break;
    }
    return Quoted(subject.name.empty() ? subject.sid : subject.name);
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// A domain policy's name as the pane's single line can hold it; the accessible description has it whole.
constexpr std::size_t kPaneNameUnits = 24;
std::string PaneName(const std::string& name) {
    const std::u16string units = Utf8ToUtf16(name);
    if (units.size() <= kPaneNameUnits) return Quoted(name);
    std::size_t cut = kPaneNameUnits - 1;
    if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;  // never half a character
    return Quoted(Utf16ToUtf8(units.substr(0, cut)) + "…");
}

std::string OutcomeLine(const PolicyLayers& layers, const Setting& setting, const LayerOutcome& outcome) {
    const std::string whom = People(layers.subject, setting);
    const std::string people = whom.empty() ? std::string() : " для " + whom;
    const std::string words = Words(setting, outcome.winner);
    switch (outcome.kind) {
        case LayerOutcome::Kind::Nothing:
            break;
        case LayerOutcome::Kind::Below:
            return "Итог" + people + ": " + words + " (" + Quoted(outcome.winner.layer->name) + ")";
        case LayerOutcome::Kind::ThisOverrides: {
            std::vector<std::string> below;
            for (const LayerSetting& setter : outcome.setters) below.push_back(Quoted(setter.layer->name));
            return "Итог" + people + ": " + words + " — эта политика перекрывает " + Joined(below);
        }
        case LayerOutcome::Kind::OverriddenAbove: {
            std::vector<std::string> above;
            for (const LayerSetting& setter : outcome.setters)
                above.push_back("для " + setter.layer->whom + " — " + Words(setting, setter));
            return "Итог: эту политику перекрывают: " + Joined(above);
        }
        case LayerOutcome::Kind::Domain: {
            std::string line = "Домен: " + words + " (" + PaneName(outcome.winner.layer->name) + ")";
            // The machine-wide setting's long description leaves room for the short line only; the
            // accessible description says the override for it.
            if (setting.list == List::Users) return line;
            return line + " — перекрывает локальные политики";
        }
        case LayerOutcome::Kind::Decided: {
            std::string line =
                "Итог" + people + ": " + words + " (" + Quoted(outcome.winner.layer->name) + ")";
            if (outcome.sameAsWindow) return line;
            // The client writes the policy's value again the next time it processes the policies
            // (kLayersRule).
            if (layers.subject.kind == LayerSubject::Kind::DefaultProfile)
                return line + " — изменение здесь на них не подействует";
            return line + " — изменение здесь временно";
        }
    }
    return {};
}

std::string Account(const LayerSubject& subject) {
    return Quoted(subject.name.empty() ? subject.sid : subject.name);
}

}  // namespace

LayerNote SayLayers(const PolicyLayers& layers, List list, int index, const FormPort& window) {
    LayerNote note;
    std::vector<std::string> failures;
    if (CatalogueIndexOf(list, index) == kCatalogue.size()) return note;
    const Setting& setting = SettingAt(list, index);
    const LayerOutcome outcome = DecideLayers(layers, list, index, window);
    if (const std::string line = OutcomeLine(layers, setting, outcome); !line.empty())
        note.pane.push_back(line);
    // A domain's policy that sets the setting wins over every local one: what keeps a local layer from
    // being known changes nothing the people get, and the pane has no room for it.
    const bool domainDecides = outcome.kind == LayerOutcome::Kind::Domain;
    for (const PolicyLayer* layer : outcome.unread) {
        if (layer->place == LayerPlace::Domain) {
            failures.push_back("Политика домена " + Quoted(layer->name) + " не прочитана: " + layer->failure);
            continue;
        }
        if (!domainDecides)
            note.pane.push_back("Итог неизвестен: не прочитана политика " + Quoted(layer->name) +
                                " — откройте её, чтобы увидеть причину");
        failures.push_back("Локальная политика " + Quoted(layer->name) + " не прочитана: " + layer->failure);
    }
    // Until the domain's policies are known, neither is the outcome: the pane says that alone, as the
    // longest descriptions leave room for one line.
    std::string domainLine;
    if (outcome.domainReading) {
        domainLine = "Итог уточняется: читаются политики домена";
    } else if (outcome.domainUnread.size() == 1) {
        domainLine =
            "Итог неизвестен: не прочитана политика домена " + PaneName(outcome.domainUnread[0]->name);
    } else if (!outcome.domainUnread.empty()) {
        domainLine = "Итог неизвестен: не прочитаны политики домена (" +
                     std::to_string(outcome.domainUnread.size()) + ")";
    } else if (!outcome.domainFailure.empty()) {
        domainLine = "Итог неполон: политики домена не учтены";
    }
    if (!outcome.domainFailure.empty())
        failures.push_back("Не удалось узнать, какие политики домена применены: " + outcome.domainFailure);
    if (outcome.membershipMissing) {
        const MembershipAnswer& answer = *layers.membershipMissing;
        if (answer.state == MembershipAnswer::State::Asking) {
            if (!domainDecides)
                note.pane.push_back("Итог уточняется: выясняется, администратор ли " +
                                    Account(layers.subject));
        } else {
            if (!domainDecides)
                note.pane.push_back("Итог неполон: неизвестно, администратор ли " + Account(layers.subject) +
                                    ", политики групп не учтены");
            failures.push_back("Не удалось узнать, входит ли " + Account(layers.subject) +
                               " в группу администраторов: " + answer.reason);
        }
    }
    if (!layers.accountsFailure.empty() && setting.list == List::User &&
        layers.subject.kind == LayerSubject::Kind::Policy) {
        if (!domainDecides) note.pane.emplace_back("Итог неполон: политики учётных записей не перечислены");
        failures.push_back("Не удалось перечислить политики отдельных учётных записей: " +
                           layers.accountsFailure);
    }
    if (!domainLine.empty()) note.pane = {domainLine};
    if (note.pane.empty()) return note;
    for (const LayerSetting& setter : outcome.setters) {
        if (setter.layer->place == LayerPlace::Domain) {
            note.more.push_back("Политика домена " + Quoted(setter.layer->name) + ": " +
                                Words(setting, setter) + " — перекрывает все локальные политики");
            continue;
        }
        std::string line = "Локальная политика " + Quoted(setter.layer->name) + ": " + Words(setting, setter);
        if (setter.layer->place == LayerPlace::Above)
            line += " — перекрывает эту политику для " + setter.layer->whom;
        note.more.push_back(std::move(line));
    }
    note.more.insert(note.more.end(), failures.begin(), failures.end());
    if (layers.domain.state != DomainLayers::State::None) note.more.emplace_back(kDomainRule);
    note.more.emplace_back(kLayersRule);
    return note;
}

}  // namespace regtweak
