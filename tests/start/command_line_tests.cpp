// The command line: every form the program takes, read into one request, and every form it refuses, with
// its reason and the list of options after it.
#include "app/start/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace regtweak {
namespace {

using Kind = UserTarget::Kind;
using Args = std::vector<std::string>;

StartRequest Window(UserTarget target) {
    return {std::move(target), StartAction::Window, {}, {}};
}
UserTarget Account(std::string name) {
    return {Kind::Account, std::move(name)};
}
const UserTarget kRunning{};
const UserTarget kDefault{Kind::DefaultProfile, {}};

struct AcceptedCase {
    std::string_view name;
    Args args;
    StartRequest request;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(CommandLineAccepted, MakesTheRequest) {
    const ParsedCommandLine parsed = ParseStartRequest(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<StartRequest>(parsed)) << std::get<CommandLineError>(parsed).message;
    EXPECT_EQ(std::get<StartRequest>(parsed), GetParam().request);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineAccepted,
    ::testing::Values(
        AcceptedCase{"NoArguments", {}, Window(kRunning)},
        AcceptedCase{"UserByName", {"/user:pupil"}, Window(Account("pupil"))},
        AcceptedCase{"UserWithDomain", {"/user:SCHOOL\\pupil"}, Window(Account("SCHOOL\\pupil"))},
        AcceptedCase{"UserBySid", {"/user:S-1-5-21-1-2-3-1001"}, Window(Account("S-1-5-21-1-2-3-1001"))},
        AcceptedCase{"UserCaseAndDash", {"-USER:Ученик Первый"}, Window(Account("Ученик Первый"))},
        AcceptedCase{"AccountKeepsItsColons", {"/User:a:b"}, Window(Account("a:b"))},
        AcceptedCase{"DefaultProfile", {"/defaultprofile"}, Window(kDefault)},
        AcceptedCase{"DefaultProfileCaseAndDash", {"-DefaultProfile"}, Window(kDefault)},
        AcceptedCase{"PolicyAll", {"/policy:all"}, Window({Kind::PolicyAllUsers, {}})},
        AcceptedCase{
            "PolicyNonAdminsCaseAndDash", {"-Policy:NonAdmins"}, Window({Kind::PolicyNonAdministrators, {}})},
        AcceptedCase{"PolicyAdmins", {"/POLICY:ADMINS"}, Window({Kind::PolicyAdministrators, {}})},
        AcceptedCase{"PolicyAccount", {"/policy:Ученик"}, Window({Kind::PolicyAccount, "Ученик"})},
        AcceptedCase{
            "PolicyAccountNotAWord", {"/policy:allusers"}, Window({Kind::PolicyAccount, "allusers"})},
        AcceptedCase{
            "ApplyWithTargetAndLog",
            {"/policy:nonadmins", "/APPLY:C:\\класс.reg", "-log:C:\\logs\\rt.log"},
            {{Kind::PolicyNonAdministrators, {}}, StartAction::Apply, "C:\\класс.reg", "C:\\logs\\rt.log"}},
        AcceptedCase{
            "SaveCaseAndDash", {"-Save:D:\\backup"}, {kRunning, StartAction::Save, "D:\\backup", {}}},
        AcceptedCase{"RestoreBeforeItsTarget",
                     {"/restore:\\\\server\\share\\до.reg", "/user:pupil"},
                     {Account("pupil"), StartAction::Restore, "\\\\server\\share\\до.reg", {}}},
        AcceptedCase{
            "PathKeepsItsColons", {"/apply:C:\\a.reg"}, {kRunning, StartAction::Apply, "C:\\a.reg", {}}},
        AcceptedCase{"LogBeforeTheAction",
                     {"/LOG:журнал.log", "/save:x.reg"},
                     {kRunning, StartAction::Save, "x.reg", "журнал.log"}},
        AcceptedCase{"Question", {"/?"}, {kRunning, StartAction::Help, {}, {}}},
        AcceptedCase{"QuestionWithDash", {"-?"}, {kRunning, StartAction::Help, {}, {}}},
        AcceptedCase{"HelpCase", {"/HELP"}, {kRunning, StartAction::Help, {}, {}}},
        AcceptedCase{"DomainPolicyByName", {"/gpo:Классы"}, Window({Kind::DomainPolicy, "Классы", {}, {}})},
        AcceptedCase{
            "DomainPolicyByGuidWhereItIs",
            {"-DC:dc1.adtest.lan", "/GPO:{31B2F340-016D-11D2-945F-00C04FB984F9}", "/domain:adtest.lan"},
            Window({Kind::DomainPolicy, "{31B2F340-016D-11D2-945F-00C04FB984F9}", "adtest.lan",
                    "dc1.adtest.lan"})},
        AcceptedCase{
            "DomainPolicyApply",
            {"/gpo:Классы", "/dc:127.0.0.1", "/apply:C:\nuclose.reg"},
            {{Kind::DomainPolicy, "Классы", {}, "127.0.0.1"}, StartAction::Apply, "C:\nuclose.reg", {}}},
        AcceptedCase{
            "HelpWithATarget", {"/user:pupil", "-help"}, {Account("pupil"), StartAction::Help, {}, {}}}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    std::string_view name;
    Args args;
    std::string_view reason;         // the first line of the message, whole
    std::optional<std::string> log;  // the /log the refusal is written to as well
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CommandLineRefused, SaysWhyThenListsTheOptions) {
    const ParsedCommandLine parsed = ParseStartRequest(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
    const auto& error = std::get<CommandLineError>(parsed);
    EXPECT_EQ(error.message.substr(0, error.message.find('\n')), GetParam().reason);
    EXPECT_EQ(error.message, std::string(GetParam().reason) + "\n\n" + OptionList());
    EXPECT_EQ(error.log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CommandLineRefused,
    ::testing::Values(
        RefusedCase{
            "DomainWithoutAPolicy",
            {"/domain:adtest.lan"},
            "Параметр \"/domain:adtest.lan\" действует только вместе с /gpo:<групповая политика домена>.",
            {}},
        RefusedCase{"ControllerWithALocalPolicy",
                    {"/policy:all", "/dc:dc1"},
                    "Параметр \"/dc:dc1\" действует только вместе с /gpo:<групповая политика домена>.",
                    {}},
        RefusedCase{"DomainTwice",
                    {"/gpo:x", "/domain:a.lan", "/domain:b.lan"},
                    "Параметр /domain указан дважды: \"/domain:a.lan\" и \"/domain:b.lan\"",
                    {}},
        RefusedCase{"DomainPolicyAndALocalOne",
                    {"/gpo:x", "/policy:all"},
                    "Можно выбрать только одного пользователя или одну политику, а указаны два: \"/gpo:x\" и "
                    "\"/policy:all\"",
                    {}},
        RefusedCase{
            "DomainPolicyWithoutAName", {"/gpo:"}, "Не указана групповая политика в параметре \"/gpo:\"", {}},
        RefusedCase{"UnknownOption", {"/silent"}, "Неизвестный параметр командной строки: \"/silent\"", {}},
        RefusedCase{"NotAnOption", {"pupil"}, "Неизвестный параметр командной строки: \"pupil\"", {}},
        RefusedCase{"EmptyArgument", {""}, "Неизвестный параметр командной строки: \"\"", {}},
        RefusedCase{
            "DefaultProfileWithMore",
            {"/defaultprofiles"},
            "Неизвестный параметр командной строки: \"/defaultprofiles\" (может быть, /defaultprofile?)",
            {}},
        RefusedCase{"Misspelt",
                    {"/aply:x", "/log:C:\\rt.log"},
                    "Неизвестный параметр командной строки: \"/aply:x\" (может быть, /apply?)",
                    "C:\\rt.log"},
        RefusedCase{"MisspeltSave",
                    {"/sve:x.reg"},
                    "Неизвестный параметр командной строки: \"/sve:x.reg\" (может быть, /save?)",
                    {}},
        RefusedCase{"EqualsForColon",
                    {"/apply=x"},
                    "Значение параметра /apply пишется после двоеточия: \"/apply=x\"",
                    {}},
        RefusedCase{"EqualsForColonAnyCase",
                    {"-USER=pupil"},
                    "Значение параметра /user пишется после двоеточия: \"-USER=pupil\"",
                    {}},
        RefusedCase{"TwoDashes",
                    {"--apply:x"},
                    "Параметр начинается с одного знака \"/\" или \"-\": \"--apply:x\"",
                    {}},
        RefusedCase{"TwoSlashes",
                    {"//save:x"},
                    "Параметр начинается с одного знака \"/\" или \"-\": \"//save:x\"",
                    {}},
        RefusedCase{"ApplyWithoutFile", {"/apply:"}, "Не указан файл в параметре \"/apply:\"", {}},
        RefusedCase{"ApplyWithoutColon", {"/apply"}, "Не указан файл в параметре \"/apply\"", {}},
        RefusedCase{"SaveWithoutColon", {"/save"}, "Не указан файл в параметре \"/save\"", {}},
        RefusedCase{"RestoreWithoutFile", {"-restore:"}, "Не указан файл в параметре \"-restore:\"", {}},
        RefusedCase{"LogWithoutFile", {"/apply:a.reg", "/log"}, "Не указан файл в параметре \"/log\"", {}},
        RefusedCase{"UserWithoutColon", {"/user"}, "Не указана учётная запись в параметре \"/user\"", {}},
        RefusedCase{"EmptyAccount", {"/user:"}, "Не указана учётная запись в параметре \"/user:\"", {}},
        RefusedCase{"PolicyEmpty", {"/policy:"}, "Не указана политика в параметре \"/policy:\"", {}},
        RefusedCase{"PolicyWithoutColon", {"-policy"}, "Не указана политика в параметре \"-policy\"", {}},
        RefusedCase{"ValueForNone",
                    {"/defaultprofile:x"},
                    "Параметр /defaultprofile пишется без значения: \"/defaultprofile:x\"",
                    {}},
        RefusedCase{"ValueForHelp", {"/?:x"}, "Параметр /? пишется без значения: \"/?:x\"", {}},
        RefusedCase{
            "BothTargets",
            {"/user:pupil", "/defaultprofile"},
            "Можно выбрать только одного пользователя или одну политику, а указаны два: \"/user:pupil\" и "
            "\"/defaultprofile\"",
            {}},
        RefusedCase{"TwoUsers",
                    {"-user:a", "/user:b"},
                    "Можно выбрать только одного пользователя или одну политику, а указаны два: \"-user:a\" "
                    "и \"/user:b\"",
                    {}},
        RefusedCase{
            "PolicyAndUser",
            {"/policy:all", "/user:pupil"},
            "Можно выбрать только одного пользователя или одну политику, а указаны два: \"/policy:all\" и "
            "\"/user:pupil\"",
            {}},
        RefusedCase{"DefaultProfileAndPolicy",
                    {"/defaultprofile", "-policy:admins"},
                    "Можно выбрать только одного пользователя или одну политику, а указаны два: "
                    "\"/defaultprofile\" и "
                    "\"-policy:admins\"",
                    {}},
        RefusedCase{"UnknownAfterAGoodOne",
                    {"/defaultprofile", "/x"},
                    "Неизвестный параметр командной строки: \"/x\"",
                    {}},
        RefusedCase{"TwoActions",
                    {"/apply:a.reg", "/save:b.reg", "/log:rt.log"},
                    "Можно указать только одно действие, а указаны два: \"/apply:a.reg\" и \"/save:b.reg\"",
                    "rt.log"},
        RefusedCase{
            "ApplyAndRestore",
            {"/restore:a.reg", "-APPLY:a.reg"},
            "Можно указать только одно действие, а указаны два: \"/restore:a.reg\" и \"-APPLY:a.reg\"",
            {}},
        RefusedCase{"SaveAndHelp",
                    {"/save:a.reg", "/?"},
                    "Можно указать только одно действие, а указаны два: \"/save:a.reg\" и \"/?\"",
                    {}},
        // Two logs: the refusal is written to neither.
        RefusedCase{"LogTwice",
                    {"/apply:a.reg", "/log:a", "/log:b"},
                    "Параметр /log указан дважды: \"/log:a\" и \"/log:b\"",
                    {}},
        RefusedCase{"LogAlone",
                    {"/log:a.log"},
                    "Параметр /log действует только вместе с /apply, /restore или /save.",
                    "a.log"},
        RefusedCase{"LogWithATargetOnly",
                    {"/user:pupil", "/log:a.log"},
                    "Параметр /log действует только вместе с /apply, /restore или /save.",
                    "a.log"},
        RefusedCase{"LogWithHelp",
                    {"/?", "/log:a.log"},
                    "Параметр /log действует только вместе с /apply, /restore или /save.",
                    "a.log"},
        // The first fault is the one said; the log is still found after it.
        RefusedCase{"FirstFaultFirst",
                    {"/quiet", "/user:a", "/user:b", "/save:x", "/log:rt.log"},
                    "Неизвестный параметр командной строки: \"/quiet\"",
                    "rt.log"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Transcribed from the documentation of the command line, not from the table it is made from.
TEST(OptionList, NamesEveryOptionWithOneLineOfMeaning) {
    EXPECT_EQ(OptionList(),
              "Параметры (в любом регистре, с \"/\" или \"-\" в начале):\n"
              "/user:<учётная запись> — настройки этого пользователя: имя, ДОМЕН\\имя или SID.\n"
              "/defaultprofile — настройки профиля по умолчанию (для новых пользователей).\n"
              "/policy:all|nonadmins|admins|<учётная запись> — локальная групповая политика: всех "
              "пользователей, не администраторов, администраторов или учётной записи.\n"
              "/gpo:<имя>|{GUID} — групповая политика домена по её имени или GUID.\n"
              "/domain:<DNS-имя домена> — домен политики /gpo, если не домен этого компьютера.\n"
              "/dc:<контроллер домена> — контроллер домена для /gpo, если не эмулятор PDC.\n"
              "/apply:<файл> — без окна записать то, что задаёт файл .reg, Registry.pol или папка политики.\n"
              "/restore:<файл> — без окна вернуть сохранённое состояние целиком: чего нет в файле, то "
              "выключается.\n"
              "/save:<файл .reg или папка> — без окна сохранить состояние настроек в файл .reg или в папку "
              "политики.\n"
              "/log:<файл> — дописывать сообщения в журнал (вместе с /apply, /restore или /save).\n"
              "/? — показать этот список параметров.\n"
              "/help — то же, что /?.\n"
              "Код завершения: 0 — всё сделано, 1 — запись не удалась, 2 — отказ (параметры, цель или файл), "
              "ничего не записано.");
}

}  // namespace
}  // namespace regtweak
