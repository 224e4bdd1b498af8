#include "app/start/user_target.h"

#include "platform/text/ascii_text.h"
#include "platform/text/quoted.h"

#include <optional>

namespace regtweak {
namespace {

constexpr std::string_view kUsage =
    "Параметры: /user:<учётная запись>, /defaultprofile или /policy:all, /policy:nonadmins, /policy:admins, "
    "/policy:<учётная запись>.";

// Option and policy names are ASCII; an account may hold any text and is kept as given.
UserTarget::Kind PolicyKindOf(std::string_view policy) {
    if (EqualAsciiNoCase(policy, "all")) return UserTarget::Kind::PolicyAllUsers;
    if (EqualAsciiNoCase(policy, "nonadmins")) return UserTarget::Kind::PolicyNonAdministrators;
    if (EqualAsciiNoCase(policy, "admins")) return UserTarget::Kind::PolicyAdministrators;
    return UserTarget::Kind::PolicyAccount;
}

CommandLineError Refused(std::string text) {
    return {std::move(text) + "\n\n" + std::string(kUsage)};
}

}  // namespace

std::variant<UserTarget, CommandLineError> ParseCommandLine(std::span<const std::string> args) {
    std::optional<UserTarget> chosen;
    std::string chosenBy;
    for (const std::string& arg : args) {
        UserTarget target;
        const std::string_view body = arg.empty() ? std::string_view() : std::string_view(arg).substr(1);
        if (arg.empty() || (arg.front() != '/' && arg.front() != '-')) {
            return Refused("Неизвестный параметр командной строки: " + Quoted(arg));
        }
        if (EqualAsciiNoCase(body, "defaultprofile")) {
            target.kind = UserTarget::Kind::DefaultProfile;
        } else if (StartsWithAsciiNoCase(body, "user:")) {
            target.kind = UserTarget::Kind::Account;
            target.account = std::string(body.substr(5));
            if (target.account.empty())
                return Refused("Не указана учётная запись в параметре " + Quoted(arg));
        } else if (EqualAsciiNoCase(body, "user")) {
            return Refused("Не указана учётная запись в параметре " + Quoted(arg));
        } else if (StartsWithAsciiNoCase(body, "policy:")) {
            const std::string_view policy = body.substr(7);
            if (policy.empty()) return Refused("Не указана политика в параметре " + Quoted(arg));
            target.kind = PolicyKindOf(policy);
            if (target.kind == UserTarget::Kind::PolicyAccount) target.account = std::string(policy);
        } else if (EqualAsciiNoCase(body, "policy")) {
            return Refused("Не указана политика в параметре " + Quoted(arg));
        } else {
            return Refused("Неизвестный параметр командной строки: " + Quoted(arg));
        }
        if (chosen) {
            return Refused("Можно выбрать только одного пользователя или одну политику, а указаны два: " +
                           Quoted(chosenBy) + " и " + Quoted(arg));
        }
        chosen = std::move(target);
        chosenBy = arg;
    }
    return chosen.value_or(UserTarget{});
}

}  // namespace regtweak
