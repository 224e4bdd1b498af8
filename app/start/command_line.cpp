#include "app/start/command_line.h"

#include <algorithm>
#include <vector>

#include "platform/policy/local_policies.h"
#include "platform/text/ascii_text.h"
#include "platform/text/quoted.h"

namespace regtweak {
namespace {

// One argument read against the table: the option and its value, or why it is none.
struct ReadOption {
    const CommandOption* option = nullptr;
    std::string value;
    std::string refusal;
};

ReadOption Refused(std::string reason) {
    return {nullptr, {}, std::move(reason)};
}

const CommandOption* Find(std::string_view name) {
    const auto found =
        std::find_if(kCommandOptions.begin(), kCommandOptions.end(),
                     [name](const CommandOption& o) { return EqualAsciiNoCase(o.name, name); });
    return found == kCommandOptions.end() ? nullptr : &*found;
}

// Letters to change, add or drop to turn one name into the other, without regard to ASCII case.
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A misspelt name a letter or two away from one in the table: "/aply" was meant as "/apply".
std::string Suggestion(std::string_view name) {
    if (name.size() < 3) return {};
    for (const CommandOption& option : kCommandOptions) {
        if (option.name.size() >= 3 && Distance(name, option.name) <= 2)
            return " (может быть, /" + std::string(option.name) + "?)";
    }
    return {};
}

ReadOption Read(const std::string& arg) {
    const bool marked = !arg.empty() && (arg.front() == '/' || arg.front() == '-');
    if (!marked) return Refused("Неизвестный параметр командной строки: " + Quoted(arg));
    const std::string_view body = std::string_view(arg).substr(1);
    if (!body.empty() && (body.front() == '/' || body.front() == '-'))
        return Refused("Параметр начинается с одного знака \"/\" или \"-\": " + Quoted(arg));
    const std::size_t colon = body.find(':');
    const std::string_view name = body.substr(0, colon);
    const CommandOption* option = Find(name);
    if (option == nullptr) {
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos) {
            if (const CommandOption* meant = Find(name.substr(0, equals)); meant != nullptr) {
                return Refused("Значение параметра /" + std::string(meant->name) +
                               " пишется после двоеточия: " + Quoted(arg));
            }
        }
        return Refused("Неизвестный параметр командной строки: " + Quoted(arg) + Suggestion(name));
    }
    const bool takesValue = !option->value.empty();
    if (!takesValue && colon != std::string_view::npos)
        return Refused("Параметр /" + std::string(option->name) + " пишется без значения: " + Quoted(arg));
    if (takesValue && (colon == std::string_view::npos || colon + 1 == body.size()))
        return Refused(std::string(option->missed) + " в параметре " + Quoted(arg));
    return {option, takesValue ? std::string(body.substr(colon + 1)) : std::string(), {}};
}

// Option and policy names are ASCII; an account may hold any text and is kept as given.
UserTarget TargetOf(const CommandOption& option, const std::string& value) {
    if (option.name == "defaultprofile") return {UserTarget::Kind::DefaultProfile, {}};
    if (option.name == "user") return {UserTarget::Kind::Account, value};
    if (option.name == "gpo") return {UserTarget::Kind::DomainPolicy, value};
    for (const LocalPolicy& policy : kLocalPolicies) {
        if (!EqualAsciiNoCase(value, policy.option)) continue;
        switch (policy.kind) {
            case LocalPolicyKind::AllUsers:
                return {UserTarget::Kind::PolicyAllUsers, {}};
            case LocalPolicyKind::NonAdministrators:
                return {UserTarget::Kind::PolicyNonAdministrators, {}};
            case LocalPolicyKind::Administrators:
                return {UserTarget::Kind::PolicyAdministrators, {}};
            case LocalPolicyKind::Account:
                break;
        }
    }
    return {UserTarget::Kind::PolicyAccount, value};
}

std::string Shown(const CommandOption& option) {
    std::string shown = "/" + std::string(option.name);
    if (!option.value.empty()) shown += ":" + std::string(option.value);
    return shown;
}

}  // namespace

std::string OptionList() {
    std::string list = "Параметры (в любом регистре, с \"/\" или \"-\" в начале):";
    for (const CommandOption& option : kCommandOptions)
        list += "\n" + Shown(option) + " — " + std::string(option.meaning) + ".";
    list +=
        "\nКод завершения: 0 — всё сделано, 1 — запись не удалась, 2 — отказ (параметры, цель или файл), "
        "ничего не записано.";
    return list;
}

std::string RefusalWithOptions(std::string_view reason) {
    return std::string(reason) + "\n\n" + OptionList();
}

ParsedCommandLine ParseStartRequest(std::span<const std::string> args) {
    StartRequest request;
    std::string refusal;
    std::string targetArg;
    std::string actionArg;
    std::string logArg;
    std::string domainArg;
    std::string serverArg;
    std::string domain;
    std::string server;
    bool logsTwice = false;
    for (const std::string& arg : args) {
        ReadOption read = Read(arg);
        if (read.option == nullptr) {
            if (refusal.empty()) refusal = std::move(read.refusal);
            continue;
        }
        std::string* seen = nullptr;
        std::string twice;
        switch (read.option->role) {
            case OptionRole::Target:
                seen = &targetArg;
                twice = "Можно выбрать только одного пользователя или одну политику, а указаны два: ";
                if (targetArg.empty()) request.target = TargetOf(*read.option, read.value);
                break;
            case OptionRole::Action:
                seen = &actionArg;
                twice = "Можно указать только одно действие, а указаны два: ";
                if (actionArg.empty()) {
                    request.action = read.option->action;
                    request.path = read.value;
                }
                break;
            case OptionRole::Log:
                seen = &logArg;
                twice = "Параметр /log указан дважды: ";
                if (logArg.empty()) request.log = read.value;
                logsTwice = logsTwice || !logArg.empty();
                break;
            case OptionRole::Domain: {
                const bool isDomain = read.option->name == "domain";
                seen = isDomain ? &domainArg : &serverArg;
                twice = "Параметр /" + std::string(read.option->name) + " указан дважды: ";
                if (seen->empty()) (isDomain ? domain : server) = read.value;
                break;
            }
        }
        if (!seen->empty() && refusal.empty()) refusal = twice + Quoted(*seen) + " и " + Quoted(arg);
        if (seen->empty()) *seen = arg;
    }
    const bool runsWithoutWindow = request.action == StartAction::Apply ||
                                   request.action == StartAction::Restore ||
                                   request.action == StartAction::Save;
    if (refusal.empty() && !(domainArg.empty() && serverArg.empty()) &&
        request.target.kind != UserTarget::Kind::DomainPolicy) {
        refusal = "Параметр " + Quoted(domainArg.empty() ? serverArg : domainArg) +
                  " действует только вместе с /gpo:<групповая политика домена>.";
    }
    request.target.domain = std::move(domain);
    request.target.server = std::move(server);
    if (refusal.empty() && request.log && !runsWithoutWindow)
        refusal = "Параметр /log действует только вместе с /apply, /restore или /save.";
    if (!refusal.empty())
        return CommandLineError{RefusalWithOptions(refusal), logsTwice ? std::nullopt : request.log};
    return request;
}

}  // namespace regtweak
