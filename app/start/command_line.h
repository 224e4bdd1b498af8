#pragma once
// The program's command line, read once at the start: one table of options, and the one request they
// make. Options are case-insensitive and may start with '-' instead of '/'; an option takes its value
// after a colon (`/apply:C:\класс.reg`). Anything the table does not hold, or holds in another form, is
// refused with its reason and the list of options, never taken for a start of the window.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/start/user_target.h"

namespace regtweak {

enum class OptionRole {
    Target,  // whose settings: one at most
    Action,  // what to do instead of the window: one at most
    Log,     // where a run without a window writes its messages
    Domain,  // where the domain policy of /gpo is: its domain or its controller
};

enum class StartAction { Window, Apply, Restore, Save, Help };

struct CommandOption {
    std::string_view name;    // as the list shows it, after its '/'
    std::string_view value;   // how the list names its value; empty: the option takes none
    std::string_view missed;  // the reason given when its value is missing: "Не указан файл"
    OptionRole role;
    StartAction action;  // for the actions
    std::string_view meaning;
};

// Every option the program takes, in the order the list shows them.
inline constexpr std::array<CommandOption, 12> kCommandOptions{{
    {"user", "<учётная запись>", "Не указана учётная запись", OptionRole::Target, StartAction::Window,
     "настройки этого пользователя: имя, ДОМЕН\\имя или SID"},
    {"defaultprofile", "", "", OptionRole::Target, StartAction::Window,
     "настройки профиля по умолчанию (для новых пользователей)"},
    {"policy", "all|nonadmins|admins|<учётная запись>", "Не указана политика", OptionRole::Target,
     StartAction::Window,
     "локальная групповая политика: всех пользователей, не администраторов, администраторов или "
     "учётной записи"},
    {"gpo", "<имя>|{GUID}", "Не указана групповая политика", OptionRole::Target, StartAction::Window,
     "групповая политика домена по её имени или GUID"},
    {"domain", "<DNS-имя домена>", "Не указан домен", OptionRole::Domain, StartAction::Window,
     "домен политики /gpo, если не домен этого компьютера"},
    {"dc", "<контроллер домена>", "Не указан контроллер домена", OptionRole::Domain, StartAction::Window,
     "контроллер домена для /gpo, если не эмулятор PDC"},
    {"apply", "<файл>", "Не указан файл", OptionRole::Action, StartAction::Apply,
     "без окна записать то, что задаёт файл .reg, Registry.pol или папка политики"},
    {"restore", "<файл>", "Не указан файл", OptionRole::Action, StartAction::Restore,
     "без окна вернуть сохранённое состояние целиком: чего нет в файле, то выключается"},
    {"save", "<файл .reg или папка>", "Не указан файл", OptionRole::Action, StartAction::Save,
     "без окна сохранить состояние настроек в файл .reg или в папку политики"},
    {"log", "<файл>", "Не указан файл", OptionRole::Log, StartAction::Window,
     "дописывать сообщения в журнал (вместе с /apply, /restore или /save)"},
    {"?", "", "", OptionRole::Action, StartAction::Help, "показать этот список параметров"},
    {"help", "", "", OptionRole::Action, StartAction::Help, "то же, что /?"},
}};

// What the command line asks for.
struct StartRequest {
    UserTarget target;
    StartAction action = StartAction::Window;
    std::string path;  // Apply and Restore: the file read; Save: where the state goes
    std::optional<std::string> log;

    bool operator==(const StartRequest&) const = default;
};

// A command line the program refuses: the reason, then the list of options. The log is the one /log
// named when it was well-formed, so the refusal can be written there too.
struct CommandLineError {
    std::string message;
    std::optional<std::string> log;

    bool operator==(const CommandLineError&) const = default;
};

using ParsedCommandLine = std::variant<StartRequest, CommandLineError>;

// args are the arguments after the program's own name, UTF-8.
ParsedCommandLine ParseStartRequest(std::span<const std::string> args);

// The list of options, one line each, from the table: what /? shows and every refusal ends with.
std::string OptionList();

// A refusal of the command line: the reason, then the list of options.
std::string RefusalWithOptions(std::string_view reason);

}  // namespace regtweak
