// The command line: which user it names, and what it refuses.
#include "app/start/user_target.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace regtweak {
namespace {

using Kind = UserTarget::Kind;

struct CommandLineCase {
    std::string_view name;
    std::vector<std::string> args;
    // Accepted: the target. Refused: a text the message must contain.
    bool accepted;
    UserTarget target;
    std::string_view refusal;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseCommandLineTable : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineTable, NamesTheTargetOrRefuses) {
    const CommandLineCase& c = GetParam();
    const auto parsed = ParseCommandLine(c.args);
    if (c.accepted) {
        ASSERT_TRUE(std::holds_alternative<UserTarget>(parsed)) << std::get<CommandLineError>(parsed).message;
        EXPECT_EQ(std::get<UserTarget>(parsed), c.target);
    } else {
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
        EXPECT_NE(std::get<CommandLineError>(parsed).message.find(c.refusal), std::string::npos)
            << std::get<CommandLineError>(parsed).message;
    }
}

const UserTarget kRunning{};
UserTarget Account(std::string name) {
    return {Kind::Account, std::move(name)};
}
const UserTarget kDefault{Kind::DefaultProfile, {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTable,
    ::testing::Values(
        CommandLineCase{"NoArguments", {}, true, kRunning, {}},
        CommandLineCase{"UserByName", {"/user:pupil"}, true, Account("pupil"), {}},
        CommandLineCase{"UserWithDomain", {"/user:SCHOOL\\pupil"}, true, Account("SCHOOL\\pupil"), {}},
        CommandLineCase{"UserBySid", {"/user:S-1-5-21-1-2-3-1001"}, true, Account("S-1-5-21-1-2-3-1001"), {}},
        CommandLineCase{"UserCaseAndDash", {"-USER:Ученик Первый"}, true, Account("Ученик Первый"), {}},
        CommandLineCase{"AccountKeepsItsColons", {"/User:a:b"}, true, Account("a:b"), {}},
        CommandLineCase{"DefaultProfile", {"/defaultprofile"}, true, kDefault, {}},
        CommandLineCase{"DefaultProfileCaseAndDash", {"-DefaultProfile"}, true, kDefault, {}},
        CommandLineCase{
            "UnknownOption", {"/silent"}, false, {}, "Неизвестный параметр командной строки: \"/silent\""},
        CommandLineCase{
            "NotAnOption", {"pupil"}, false, {}, "Неизвестный параметр командной строки: \"pupil\""},
        CommandLineCase{"EmptyArgument", {""}, false, {}, "Неизвестный параметр командной строки: \"\""},
        CommandLineCase{"DefaultProfileWithMore", {"/defaultprofiles"}, false, {}, "\"/defaultprofiles\""},
        CommandLineCase{
            "UserWithoutColon", {"/user"}, false, {}, "Не указана учётная запись в параметре \"/user\""},
        CommandLineCase{
            "EmptyAccount", {"/user:"}, false, {}, "Не указана учётная запись в параметре \"/user:\""},
        CommandLineCase{"BothOptions",
                        {"/user:pupil", "/defaultprofile"},
                        false,
                        {},
                        "\"/user:pupil\" и \"/defaultprofile\""},
        CommandLineCase{"TwoUsers", {"-user:a", "/user:b"}, false, {}, "\"-user:a\" и \"/user:b\""},
        CommandLineCase{"UnknownAfterAGoodOne", {"/defaultprofile", "/x"}, false, {}, "\"/x\""},
        CommandLineCase{"PolicyAll", {"/policy:all"}, true, {Kind::PolicyAllUsers, {}}, {}},
        CommandLineCase{"PolicyNonAdminsCaseAndDash",
                        {"-Policy:NonAdmins"},
                        true,
                        {Kind::PolicyNonAdministrators, {}},
                        {}},
        CommandLineCase{"PolicyAdmins", {"/POLICY:ADMINS"}, true, {Kind::PolicyAdministrators, {}}, {}},
        CommandLineCase{"PolicyAccount", {"/policy:Ученик"}, true, {Kind::PolicyAccount, "Ученик"}, {}},
        CommandLineCase{
            "PolicyAccountNotAWord", {"/policy:allusers"}, true, {Kind::PolicyAccount, "allusers"}, {}},
        CommandLineCase{
            "PolicyEmpty", {"/policy:"}, false, {}, "Не указана политика в параметре \"/policy:\""},
        CommandLineCase{
            "PolicyWithoutColon", {"-policy"}, false, {}, "Не указана политика в параметре \"-policy\""},
        CommandLineCase{
            "PolicyAndUser", {"/policy:all", "/user:pupil"}, false, {}, "\"/policy:all\" и \"/user:pupil\""},
        CommandLineCase{"DefaultProfileAndPolicy",
                        {"/defaultprofile", "-policy:admins"},
                        false,
                        {},
                        "\"/defaultprofile\" и \"-policy:admins\""}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
