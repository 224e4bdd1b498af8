// The order of the binds to a domain controller, over binds that answer as a controller would: each case
// is what is remembered, which binds the controller accepts, what the prompt gives, and what is tried.
// The bind as the running user (a bind with no credential) crashes inside Wine 8's wldap32, so it is
// tested here and not under Wine.

#include "platform/policy/domain_bind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace regtweak::testing {
namespace {

class FakeBinds final : public DomainBinds {
public:
    std::optional<DomainCredential> remembered;
    std::vector<std::string>
        accepted;  // who the controller accepts: "ADTEST\name", or "" for the running user
    std::optional<Typed> typed;
    std::vector<std::string> tried;
    std::vector<std::string> rememberedNow;

    bool Bind(const DomainCredential* who) override {
        const std::string name =
            who ? (who->domain.empty() ? who->user : who->domain + "\\" + who->user) : "";
        tried.push_back(name.empty() ? "(running user)" : name + ":" + who->password);
        return std::ranges::any_of(accepted, [&name](const std::string& one) { return one == name; });
    }
    std::optional<DomainCredential> Remembered() override { return remembered; }
    void Remember(const DomainCredential& who) override {
        rememberedNow.emplace_back(who.domain + "\\" + who.user);
    }
    std::optional<Typed> Prompt() override {
        tried.emplace_back("(prompt)");
        return typed;
    }
};

struct BindCase {
    const char* name;
    std::optional<DomainCredential> remembered;
    std::vector<std::string> accepted;
    std::optional<DomainBinds::Typed> typed;
    std::vector<std::string> tried;
    std::vector<std::string> remembers;
    std::optional<std::string> refusal;
};

const DomainCredential kSaved{"Administrator", "ADTEST", "saved-pass"};
const DomainBinds::Typed kTypedRemember{{"teacher", "ADTEST", "typed-pass"}, true};
const DomainBinds::Typed kTypedOnce{{"teacher", "ADTEST", "typed-pass"}, false};

class BindOrder : public ::testing::TestWithParam<BindCase> {};

TEST_P(BindOrder, TriesEachInTurn) {
    const BindCase& c = GetParam();
    FakeBinds binds;
    binds.remembered = c.remembered;
    binds.accepted = c.accepted;
    binds.typed = c.typed;
    std::optional<std::string> refusal;
    try {
        BindToDomain(binds, "adtest.lan", "PC1\\admin");
    } catch (const EUserTargetError& e) {
        refusal = e.what();
    }
    EXPECT_EQ(binds.tried, c.tried);
    EXPECT_EQ(binds.rememberedNow, c.remembers);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(refusal.value_or("").find("pass"), std::string::npos) << "a password in a message";
}

INSTANTIATE_TEST_SUITE_P(
    Binds, BindOrder,
    ::testing::Values(
        BindCase{"RememberedFirst",
                 kSaved,
                 {"ADTEST\\Administrator", ""},
                 kTypedOnce,
                 {"ADTEST\\Administrator:saved-pass"},
                 {},
                 std::nullopt},
        BindCase{"RunningUserWithoutARememberedOne",
                 std::nullopt,
                 {""},
                 kTypedOnce,
                 {"(running user)"},
                 {},
                 std::nullopt},
        BindCase{"RunningUserWhenTheRememberedOneIsRefused",
                 kSaved,
                 {""},
                 kTypedOnce,
                 {"ADTEST\\Administrator:saved-pass", "(running user)"},
                 {},
                 std::nullopt},
        BindCase{
            "PromptLastAndRemembered",
            kSaved,
            {"ADTEST\\teacher"},
            kTypedRemember,
            {"ADTEST\\Administrator:saved-pass", "(running user)", "(prompt)", "ADTEST\\teacher:typed-pass"},
            {"ADTEST\\teacher"},
            std::nullopt},
        BindCase{"PromptNotRememberedUnlessAsked",
                 std::nullopt,
                 {"ADTEST\\teacher"},
                 kTypedOnce,
                 {"(running user)", "(prompt)", "ADTEST\\teacher:typed-pass"},
                 {},
                 std::nullopt},
        // A refused typed credential is never remembered.
        BindCase{
            "AllRefused",
            kSaved,
            {},
            kTypedRemember,
            {"ADTEST\\Administrator:saved-pass", "(running user)", "(prompt)", "ADTEST\\teacher:typed-pass"},
            {},
            "Домен \"adtest.lan\" не принял сохранённые для него учётные данные \"ADTEST\\Administrator\" и "
            "учётную запись \"PC1\\admin\", и введённые учётные данные. Сохраните учётные данные "
            "администратора домена в диспетчере учётных данных Windows как общие учётные данные с адресом "
            "\"RegTweak/adtest.lan\" или запустите программу от имени такого администратора."},
        // Without a window there is no prompt (it gives nothing), and nothing waits.
        BindCase{
            "NoWindowNoPrompt",
            std::nullopt,
            {},
            std::nullopt,
            {"(running user)", "(prompt)"},
            {},
            "Домен \"adtest.lan\" не принял учётную запись \"PC1\\admin\". Сохраните учётные данные "
            "администратора домена в диспетчере учётных данных Windows как общие учётные данные с адресом "
            "\"RegTweak/adtest.lan\" или запустите программу от имени такого администратора."}),
    [](const auto& info) { return info.param.name; });

TEST(CredentialOf, SplitsTheDomainFromTheName) {
    const DomainCredential split = CredentialOf("ADTEST\\Administrator", "p");
    EXPECT_EQ(split.domain, "ADTEST");
    EXPECT_EQ(split.user, "Administrator");
    EXPECT_EQ(split.password, "p");
    const DomainCredential upn = CredentialOf("admin@adtest.lan", "p");
    EXPECT_EQ(upn.domain, "");
    EXPECT_EQ(upn.user, "admin@adtest.lan");
}

}  // namespace
}  // namespace regtweak::testing
