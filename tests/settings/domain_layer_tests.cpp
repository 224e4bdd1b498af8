// The domain's layer of the pane: the client's GPO-List entries and the domain policies' files planted in
// a fake machine, listed and read as the window's thread for them does, then asked for one setting's
// note. The expected texts are written out here, never taken from the program's tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/policy/applied_policies.h"
#include "settings/layer_note.h"
#include "settings/policy_layers.h"
#include "tests/support/planted_policy_machine.h"
#include "tests/support/policy_bytes.h"

namespace regtweak {
namespace {

using testing::Bytes;
using testing::NoRunOff;
using testing::NoRunOn;
using testing::PolFile;
using testing::Sz;

constexpr char kIvanSid[] = "S-1-5-21-1-2-3-1001";
const std::string kComputer = "C:\\Windows\\System32\\GroupPolicy\\User\\Registry.pol";
const std::string kComputerMachine = "C:\\Windows\\System32\\GroupPolicy\\Machine\\Registry.pol";
const std::string kNonAdmins = "C:\\Windows\\System32\\GroupPolicyUsers\\S-1-5-32-545\\User\\Registry.pol";
const std::string kPolicies = "\\\\corp.example\\SysVol\\corp.example\\Policies\\";
const std::string kClasses = kPolicies + "{6AC1786C-016F-11D2-945F-00C04FB984F9}";
const std::string kTeachers = kPolicies + "{31B2F340-016D-11D2-945F-00C04FB984F9}";

constexpr std::uint32_t kSz = 1;

Bytes ServiceTimeout(std::u16string_view ms) {
    return PolFile({{u"SYSTEM\\CurrentControlSet\\Control", u"WaitToKillServiceTimeout", kSz, Sz(ms)}});
}

// The local computer policy's entry, as the client lists it among the applied ones.
AppliedPolicyEntry LocalEntry(const char* half) {
    return {"Local Group Policy", "Local Group Policy",
            std::string("C:\\WINDOWS\\System32\\GroupPolicy\\") + half, 1};
}
AppliedPolicyEntry DomainEntry(const std::string& name, const std::string& folder, const char* half) {
    return {name, "{" + name + "}", folder + "\\" + half, 3};
}

const LayerSubject kPerson{LayerSubject::Kind::Person, LocalPolicyKind::AllUsers, kIvanSid, "PC\\ivan"};
const LayerSubject kAllUsers{LayerSubject::Kind::Policy, LocalPolicyKind::AllUsers, "", ""};

struct DomainCase {
    const char* name;
    LayerSubject subject;
    std::map<std::string, std::vector<AppliedPolicyEntry>> applied;
    std::map<std::string, Bytes> files;
    std::map<std::string, std::string> failing;
    MembershipAnswer membership;
    List list;
    int index;
    CheckMark windowMark;
    std::string pane;  // the pane's lines, one per line
    std::string more;  // the accessible description's further lines before the two rules, one per line
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class DomainNotes : public ::testing::TestWithParam<DomainCase> {};

TEST_P(DomainNotes, SayWhatTheDomainSetsOverTheLocalPolicies) {
    const DomainCase& c = GetParam();
    testing::PlantedPolicyMachine machine;
    machine.applied = c.applied;
    machine.files = c.files;
    machine.failing = c.failing;
    DomainLayers domain = ListDomainLayers(c.subject, machine);
    ReadDomainLayers(domain, machine);
    const PolicyLayers layers = ReadPolicyLayers(c.subject, machine, c.membership, domain);
    StateForm window;
    window.SetMark(c.list, c.index, c.windowMark);
    LayerNote note = SayLayers(layers, c.list, c.index, window);
    EXPECT_EQ(Lines(note.pane), c.pane);
    if (c.pane.empty()) {
        EXPECT_TRUE(note.more.empty()) << Lines(note.more);
        return;
    }
    ASSERT_GE(note.more.size(), 2U);
    EXPECT_EQ(note.more.back(), kLayersRule);
    note.more.pop_back();
    EXPECT_EQ(note.more.back(), kDomainRule);
    note.more.pop_back();
    EXPECT_EQ(Lines(note.more), c.more);
}

const MembershipAnswer kNonAdministrator{MembershipAnswer::State::NotAdministrator, ""};

INSTANTIATE_TEST_SUITE_P(
    Planted, DomainNotes,
    ::testing::Values(
        // The local policy's own entry in the list is not read again as the domain's.
        DomainCase{"PersonGetsTheDomainPolicyOverTheComputerPolicy",
                   kPerson,
                   {{kIvanSid, {LocalEntry("User"), DomainEntry("Классы", kClasses, "User")}}},
                   {{kComputer, NoRunOff()}, {kClasses + "\\User\\Registry.pol", NoRunOn()}},
                   {},
                   kNonAdministrator,
                   List::User,
                   9,
                   CheckMark::Cleared,
                   "Домен: включено (\"Классы\") — перекрывает локальные политики\n",
                   "Локальная политика \"Все пользователи\": отключено\nПолитика домена \"Классы\": "
                   "включено — перекрывает все локальные политики\n"},
        DomainCase{"TheLaterDomainPolicyWins",
                   kPerson,
                   {{kIvanSid,
                     {DomainEntry("Учителя", kTeachers, "User"), DomainEntry("Классы", kClasses, "User")}}},
                   {{kTeachers + "\\User\\Registry.pol", NoRunOn()},
                    {kClasses + "\\User\\Registry.pol", NoRunOff()}},
                   {},
                   kNonAdministrator,
                   List::User,
                   9,
                   CheckMark::Mixed,
                   "Домен: отключено (\"Классы\") — перекрывает локальные политики\n",
                   "Политика домена \"Учителя\": включено — перекрывает все локальные политики\nПолитика "
                   "домена \"Классы\": отключено — перекрывает все локальные политики\n"},
        DomainCase{"ADomainPolicySilentOnTheSettingLeavesTheLocalOutcome",
                   kPerson,
                   {{kIvanSid, {DomainEntry("Классы", kClasses, "User")}}},
                   {{kComputer, NoRunOn()}, {kClasses + "\\User\\Registry.pol", PolFile({})}},
                   {},
                   kNonAdministrator,
                   List::User,
                   9,
                   CheckMark::Checked,
                   "Итог для \"PC\\ivan\": включено (\"Все пользователи\")\n",
                   "Локальная политика \"Все пользователи\": включено\n"},
        DomainCase{
            "AnUnreadableDomainPolicyIsNamedWithItsReason",
            kPerson,
            {{kIvanSid, {DomainEntry("Классы", kClasses, "User")}}},
            {},
            {{kClasses + "\\User\\Registry.pol", "Отказано в доступе."}},
            kNonAdministrator,
            List::User,
            9,
            CheckMark::Mixed,
            "Итог неизвестен: не прочитана политика домена \"Классы\"\n",
            "Политика домена \"Классы\" не прочитана: не удалось прочитать файл "
            "\"\\\\corp.example\\SysVol\\corp.example\\Policies\\{6AC1786C-016F-11D2-945F-00C04FB984F9}"
            "\\User\\Registry.pol\": Отказано в доступе.\n"},
        DomainCase{
            "TwoUnreadableDomainPoliciesAreCountedInThePane",
            kPerson,
            {{kIvanSid,
              {DomainEntry("Учителя", kTeachers, "User"), DomainEntry("Классы", kClasses, "User")}}},
            {},
            {{kTeachers + "\\User\\Registry.pol", "Сеть недоступна."},
             {kClasses + "\\User\\Registry.pol", "Отказано в доступе."}},
            kNonAdministrator,
            List::User,
            9,
            CheckMark::Mixed,
            "Итог неизвестен: не прочитаны политики домена (2)\n",
            "Политика домена \"Учителя\" не прочитана: не удалось прочитать файл "
            "\"\\\\corp.example\\SysVol\\corp.example\\Policies\\{31B2F340-016D-11D2-945F-00C04FB984F9}"
            "\\User\\Registry.pol\": Сеть недоступна.\nПолитика домена \"Классы\" не прочитана: не "
            "удалось прочитать файл "
            "\"\\\\corp.example\\SysVol\\corp.example\\Policies\\{6AC1786C-016F-11D2-945F-00C04FB984F9}"
            "\\User\\Registry.pol\": Отказано в доступе.\n"},
        DomainCase{
            "AnUnreadableDomainPolicyBeforeTheOneThatSetsItChangesNothing",
            kPerson,
            {{kIvanSid,
              {DomainEntry("Учителя", kTeachers, "User"), DomainEntry("Классы", kClasses, "User")}}},
            {{kClasses + "\\User\\Registry.pol", NoRunOn()}},
            {{kTeachers + "\\User\\Registry.pol", "Сеть недоступна."}},
            kNonAdministrator,
            List::User,
            9,
            CheckMark::Mixed,
            "Домен: включено (\"Классы\") — перекрывает локальные политики\n",
            "Политика домена \"Классы\": включено — перекрывает все локальные политики\nПолитика "
            "домена \"Учителя\" не прочитана: не удалось прочитать файл "
            "\"\\\\corp.example\\SysVol\\corp.example\\Policies\\{31B2F340-016D-11D2-945F-00C04FB984F9}"
            "\\User\\Registry.pol\": Сеть недоступна.\n"},
        DomainCase{
            "AnUnreadableDomainPolicyAfterTheOneThatSetsItLeavesTheOutcomeUnknown",
            kPerson,
            {{kIvanSid,
              {DomainEntry("Классы", kClasses, "User"), DomainEntry("Учителя", kTeachers, "User")}}},
            {{kComputer, NoRunOff()}, {kClasses + "\\User\\Registry.pol", NoRunOn()}},
            {{kTeachers + "\\User\\Registry.pol", "Сеть недоступна."}},
            kNonAdministrator,
            List::User,
            9,
            CheckMark::Mixed,
            "Итог неизвестен: не прочитана политика домена \"Учителя\"\n",
            "Локальная политика \"Все пользователи\": отключено\nПолитика домена \"Классы\": включено — "
            "перекрывает все локальные политики\nПолитика домена \"Учителя\" не прочитана: не удалось "
            "прочитать файл "
            "\"\\\\corp.example\\SysVol\\corp.example\\Policies\\{31B2F340-016D-11D2-945F-00C04FB984F9}"
            "\\User\\Registry.pol\": Сеть недоступна.\n"},
        // The machine-wide setting is the computer half's, whoever the window's people are.
        DomainCase{"TheComputerHalfSetsTheMachineWideSetting",
                   kAllUsers,
                   {{LocalPolicyMachine::kComputerHalf,
                     {LocalEntry("Machine"), DomainEntry("Серверы", kTeachers, "Machine")}}},
                   {{kComputerMachine, ServiceTimeout(u"20000")},
                    {kTeachers + "\\Machine\\Registry.pol", ServiceTimeout(u"5000")}},
                   {},
                   kNonAdministrator,
                   List::Users,
                   0,
                   CheckMark::Checked,
                   "Домен: значение 5000 (\"Серверы\")\n",
                   "Политика домена \"Серверы\": значение 5000 — перекрывает все локальные политики\n"},
        // Whose user half applies to all users is no one account's: the computer's entries are read for
        // their computer half alone.
        DomainCase{"TheComputerHalfSaysNothingOfAPersonsSetting",
                   kAllUsers,
                   {{LocalPolicyMachine::kComputerHalf, {DomainEntry("Серверы", kTeachers, "Machine")}}},
                   {{kTeachers + "\\User\\Registry.pol", NoRunOn()},
                    {kTeachers + "\\Machine\\Registry.pol", PolFile({})}},
                   {},
                   kNonAdministrator,
                   List::User,
                   9,
                   CheckMark::Checked,
                   "",
                   ""},
        DomainCase{"NoDomainPolicyAddsNothing",
                   kPerson,
                   {},
                   {},
                   {},
                   kNonAdministrator,
                   List::User,
                   9,
                   CheckMark::Mixed,
                   "",
                   ""},
        // The domain wins whatever the group policy the membership would have added: its question is not
        // the pane's.
        DomainCase{"ADomainDecisionLeavesTheMembershipOutOfThePane",
                   kPerson,
                   {{kIvanSid, {DomainEntry("Классы", kClasses, "User")}}},
                   {{kNonAdmins, NoRunOff()}, {kClasses + "\\User\\Registry.pol", NoRunOn()}},
                   {},
                   {MembershipAnswer::State::Asking, ""},
                   List::User,
                   9,
                   CheckMark::Mixed,
                   "Домен: включено (\"Классы\") — перекрывает локальные политики\n",
                   "Политика домена \"Классы\": включено — перекрывает все локальные политики\n"},
        DomainCase{
            "ALongNameIsCutInThePaneAndWholeForScreenReaders",
            kPerson,
            {{kIvanSid, {DomainEntry("Ограничения для компьютерных классов школы", kClasses, "User")}}},
            {{kClasses + "\\User\\Registry.pol", NoRunOn()}},
            {},
            kNonAdministrator,
            List::User,
            9,
            CheckMark::Mixed,
            "Домен: включено (\"Ограничения для компьют…\") — перекрывает локальные политики\n",
            "Политика домена \"Ограничения для компьютерных классов школы\": включено — перекрывает "
            "все локальные политики\n"}),
    [](const ::testing::TestParamInfo<DomainCase>& info) { return std::string(info.param.name); });

TEST(DomainNotes, AListThatCannotBeReadIsSaidUnderEverySetting) {
    testing::PlantedPolicyMachine machine;
    machine.appliedFailure = "Отказано в доступе.";
    const DomainLayers domain = ListDomainLayers(kPerson, machine);
    EXPECT_EQ(domain.state, DomainLayers::State::Unknown);
    const PolicyLayers layers = ReadPolicyLayers(kPerson, machine, kNonAdministrator, domain);
    const LayerNote note = SayLayers(layers, List::User, 2, StateForm{});
    EXPECT_EQ(Lines(note.pane), "Итог неполон: политики домена не учтены\n");
    ASSERT_GE(note.more.size(), 3U);
    EXPECT_EQ(note.more[0], "Не удалось узнать, какие политики домена применены: Отказано в доступе.");
    // What a local policy sets is then no outcome: it goes to screen readers with the gap.
    machine.files = {{kComputer, NoRunOn()}};
    const PolicyLayers local = ReadPolicyLayers(kPerson, machine, kNonAdministrator, domain);
    const LayerNote set = SayLayers(local, List::User, 9, StateForm{});
    EXPECT_EQ(Lines(set.pane), "Итог неполон: политики домена не учтены\n");
    ASSERT_GE(set.more.size(), 2U);
    EXPECT_EQ(set.more[0], "Локальная политика \"Все пользователи\": включено");
}

TEST(DomainNotes, WhileTheFilesAreReadThePaneSaysSo) {
    testing::PlantedPolicyMachine machine;
    machine.applied = {{kIvanSid, {DomainEntry("Классы", kClasses, "User")}}};
    const DomainLayers domain = ListDomainLayers(kPerson, machine);
    EXPECT_EQ(domain.state, DomainLayers::State::Reading);
    EXPECT_EQ(machine.reads, 0) << "listing read a domain policy's file";
    const PolicyLayers layers = ReadPolicyLayers(kPerson, machine, kNonAdministrator, domain);
    EXPECT_EQ(Lines(SayLayers(layers, List::User, 9, StateForm{}).pane),
              "Итог уточняется: читаются политики домена\n");
}

TEST(DomainNotes, AComputerOutsideADomainListsNone) {
    testing::PlantedPolicyMachine machine;
    machine.applied = {{kIvanSid, {LocalEntry("User")}},
                       {LocalPolicyMachine::kComputerHalf, {LocalEntry("Machine")}}};
    EXPECT_EQ(ListDomainLayers(kPerson, machine).state, DomainLayers::State::None);
}

TEST(DomainNotes, TheRuleSaysTheDomainComesLast) {
    EXPECT_EQ(kDomainRule,
              "Политики домена клиент применяет после всех локальных: параметр, заданный политикой домена, "
              "перекрывает любую локальную политику.");
}

// (entry) -> whether it is the domain's: both the link and the folder must say so.
TEST(AppliedPolicies, ALocalPolicyIsKnownByItsLinkOrItsFolder) {
    EXPECT_TRUE(IsDomainPolicy({"Классы", "{A}", kClasses + "\\User", 3}));
    EXPECT_TRUE(IsDomainPolicy({"Классы", "{A}", kClasses + "\\User", std::nullopt}));
    EXPECT_FALSE(IsDomainPolicy({"Классы", "{A}", kClasses + "\\User", 1}));
    EXPECT_FALSE(IsDomainPolicy({"Local Group Policy", "Local Group Policy",
                                 "C:\\WINDOWS\\System32\\GroupPolicy\\User", std::nullopt}));
    EXPECT_FALSE(IsDomainPolicy(
        {"Local Group Policy", "Local Group Policy", "C:\\WINDOWS\\System32\\GroupPolicy\\User", 0}));
}

TEST(AppliedPolicies, TheFolderLosesTheHalfItWasRecordedFor) {
    EXPECT_EQ(PolicyFolderOfEntry(kClasses + "\\User"), kClasses);
    EXPECT_EQ(PolicyFolderOfEntry(kClasses + "\\machine\\"), kClasses);
    EXPECT_EQ(PolicyFolderOfEntry(kClasses), kClasses);
    EXPECT_EQ(PolicyFolderOfEntry("\\\\corp\\SysVol\\corp\\Policies\\Users"),
              "\\\\corp\\SysVol\\corp\\Policies\\Users");
}

}  // namespace
}  // namespace regtweak
