// What the pane and the accessible description say of the other local policies: policy files planted in
// a fake machine, the account's membership of the Administrators group given as its look-up would
// answer, each case read and then asked for one setting's note. The expected texts are written out
// here, never taken from the program's tables.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "settings/documented_versions.h"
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

constexpr char kSystem32[] = "C:\\Windows\\System32";
const std::string kComputer = std::string(kSystem32) + "\\GroupPolicy\\User\\Registry.pol";
const std::string kComputerMachine = std::string(kSystem32) + "\\GroupPolicy\\Machine\\Registry.pol";
const std::string kNonAdmins =
    std::string(kSystem32) + "\\GroupPolicyUsers\\S-1-5-32-545\\User\\Registry.pol";
const std::string kAdmins = std::string(kSystem32) + "\\GroupPolicyUsers\\S-1-5-32-544\\User\\Registry.pol";
constexpr char kIvanSid[] = "S-1-5-21-1-2-3-1001";
const std::string kIvan =
    std::string(kSystem32) + "\\GroupPolicyUsers\\S-1-5-21-1-2-3-1001\\User\\Registry.pol";

constexpr std::uint32_t kSz = 1;
constexpr std::uint32_t kDword = 4;

Bytes MenuDelay(std::u16string_view ms) {
    return PolFile({{u"Control Panel\\Desktop", u"MenuShowDelay", kSz, Sz(ms)}});
}

using Answer = MembershipAnswer::State;
using FakeMachine = testing::PlantedPolicyMachine;

struct NoteCase {
    const char* name;
    LayerSubject subject;
    std::map<std::string, Bytes> files;
    MembershipAnswer membership;
    // The window: the setting asked about, and its mark and box there.
    List list;
    int index;
    CheckMark windowMark;
    std::string windowBox;
    std::string pane;  // the pane's lines, one per line
    std::string more;  // the accessible description's further lines before the rule, one per line
};

LayerSubject Policy(LocalPolicyKind kind) {
    return {LayerSubject::Kind::Policy, kind, kind == LocalPolicyKind::Account ? kIvanSid : "",
            kind == LocalPolicyKind::Account ? "ivan" : ""};
}
const LayerSubject kPerson{LayerSubject::Kind::Person, LocalPolicyKind::AllUsers, kIvanSid, "PC\\ivan"};
const LayerSubject kDefault{LayerSubject::Kind::DefaultProfile, LocalPolicyKind::AllUsers, "", ""};

const MembershipAnswer kAdministrator{Answer::Administrator, ""};
const MembershipAnswer kNonAdministrator{Answer::NotAdministrator, ""};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class LayerNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(LayerNotes, SayTheOutcomeInOneLineAndTheLayersToScreenReaders) {
    const NoteCase& c = GetParam();
    FakeMachine machine;
    machine.files = c.files;
    machine.accounts = {{kIvanSid, "ivan"}};
    const PolicyLayers layers = ReadPolicyLayers(c.subject, machine, c.membership);
    StateForm window;
    window.SetMark(c.list, c.index, c.windowMark);
    if (c.list == List::User && c.index == 24) window.SetBoxText(Box::MenuDelay, c.windowBox);
    if (c.list == List::Users) window.SetBoxText(Box::ServiceTimeout, c.windowBox);
    LayerNote note = SayLayers(layers, c.list, c.index, window);
    EXPECT_EQ(Lines(note.pane), c.pane);
    if (c.pane.empty()) {
        EXPECT_TRUE(note.more.empty()) << Lines(note.more);
        return;
    }
    // The rule closes every note that says something; its words are checked once, below.
    ASSERT_FALSE(note.more.empty());
    EXPECT_EQ(note.more.back(), kLayersRule);
    note.more.pop_back();
    EXPECT_EQ(Lines(note.more), c.more);
}

INSTANTIATE_TEST_SUITE_P(
    Planted, LayerNotes,
    ::testing::Values(
        NoteCase{"NonAdministratorsPolicyGetsTheComputerPolicyBelow",
                 Policy(LocalPolicyKind::NonAdministrators),
                 {{kComputer, NoRunOn()}},
                 kNonAdministrator,
                 List::User,
                 9,
                 CheckMark::Mixed,
                 "",
                 "Итог для не администраторов: включено (\"Все пользователи\")\n",
                 "Локальная политика \"Все пользователи\": включено\n"},
        NoteCase{"NonAdministratorsPolicyOverridesTheComputerPolicy",
                 Policy(LocalPolicyKind::NonAdministrators),
                 {{kComputer, NoRunOn()}},
                 kNonAdministrator,
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Итог для не администраторов: отключено — эта политика перекрывает \"Все пользователи\"\n",
                 "Локальная политика \"Все пользователи\": включено\n"},
        NoteCase{"AllUsersPolicyNamesThePoliciesThatOverrideIt",
                 Policy(LocalPolicyKind::AllUsers),
                 {{kNonAdmins, NoRunOff()}, {kIvan, NoRunOn()}, {kComputer, NoRunOn()}},
                 kNonAdministrator,
                 List::User,
                 9,
                 CheckMark::Checked,
                 "",
                 "Итог: эту политику перекрывают: для не администраторов — отключено, для пользователя "
                 "\"ivan\" — включено\n",
                 "Локальная политика \"Не администраторы\": отключено — перекрывает эту политику для не "
                 "администраторов\nЛокальная политика \"ivan\": включено — перекрывает эту политику для "
                 "пользователя \"ivan\"\n"},
        NoteCase{"AccountPolicyOfAnAdministratorGetsTheAdministratorsPolicy",
                 Policy(LocalPolicyKind::Account),
                 {{kAdmins, NoRunOff()}, {kNonAdmins, NoRunOn()}},
                 kAdministrator,
                 List::User,
                 9,
                 CheckMark::Mixed,
                 "",
                 "Итог для \"ivan\": отключено (\"Администраторы\")\n",
                 "Локальная политика \"Администраторы\": отключено\n"},
        NoteCase{"AdministratorsRegistryTakesTheAdministratorsPolicyThatDiffers",
                 kPerson,
                 {{kComputer, NoRunOn()}, {kAdmins, NoRunOff()}, {kNonAdmins, NoRunOn()}},
                 kAdministrator,
                 List::User,
                 9,
                 CheckMark::Checked,
                 "",
                 "Итог для \"PC\\ivan\": отключено (\"Администраторы\") — изменение здесь временно\n",
                 "Локальная политика \"Все пользователи\": включено\nЛокальная политика \"Администраторы\": "
                 "отключено\n"},
        NoteCase{"AdministratorsRegistryHoldingTheAdministratorsState",
                 kPerson,
                 {{kAdmins, NoRunOff()}, {kNonAdmins, NoRunOn()}},
                 kAdministrator,
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Итог для \"PC\\ivan\": отключено (\"Администраторы\")\n",
                 "Локальная политика \"Администраторы\": отключено\n"},
        NoteCase{
            "NonAdministratorsRegistryHoldingThePolicysValue",
            kPerson,
            {{kComputer, MenuDelay(u"200")}, {kNonAdmins, MenuDelay(u"100")}, {kAdmins, MenuDelay(u"5")}},
            kNonAdministrator,
            List::User,
            24,
            CheckMark::Checked,
            "100",
            "Итог для \"PC\\ivan\": значение 100 (\"Не администраторы\")\n",
            "Локальная политика \"Все пользователи\": значение 200\nЛокальная политика \"Не "
            "администраторы\": значение 100\n"},
        NoteCase{"PersonsOwnAccountPolicyComesLast",
                 kPerson,
                 {{kIvan, NoRunOn()}},
                 kNonAdministrator,
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Итог для \"PC\\ivan\": включено (\"PC\\ivan\") — изменение здесь временно\n",
                 "Локальная политика \"PC\\ivan\": включено\n"},
        NoteCase{"MembershipUnknownKeepsTheGroupPoliciesOutAndSaysSo",
                 kPerson,
                 {{kNonAdmins, NoRunOn()}},
                 {Answer::Unknown, "Пользователь не найден."},
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Итог неполон: неизвестно, администратор ли \"PC\\ivan\", политики групп не учтены\n",
                 "Не удалось узнать, входит ли \"PC\\ivan\" в группу администраторов: Пользователь не "
                 "найден.\n"},
        NoteCase{"MembershipStillAskedIsSaid",
                 kPerson,
                 {{kAdmins, NoRunOn()}},
                 {Answer::Asking, ""},
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Итог уточняется: выясняется, администратор ли \"PC\\ivan\"\n",
                 ""},
        NoteCase{"MembershipUnknownWithoutGroupPoliciesSaysNothing",
                 kPerson,
                 {{kComputer, Bytes{}}},
                 {Answer::Unknown, "Пользователь не найден."},
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "",
                 ""},
        NoteCase{"MachineWideSettingOfARegistryComesFromTheComputerPolicy",
                 kPerson,
                 {{kComputerMachine, PolFile({{u"SYSTEM\\CurrentControlSet\\Control",
                                               u"WaitToKillServiceTimeout", kSz, Sz(u"5000")}})}},
                 {Answer::Unknown, "Пользователь не найден."},
                 List::Users,
                 0,
                 CheckMark::Cleared,
                 "",
                 "Итог: значение 5000 (\"Все пользователи\") — изменение здесь временно\n",
                 "Локальная политика \"Все пользователи\": значение 5000\n"},
        NoteCase{"MachineWideSettingOfAPolicyHasNoOtherLayer",
                 Policy(LocalPolicyKind::NonAdministrators),
                 {{kComputerMachine, PolFile({{u"SYSTEM\\CurrentControlSet\\Control",
                                               u"WaitToKillServiceTimeout", kSz, Sz(u"5000")}})}},
                 kNonAdministrator,
                 List::Users,
                 0,
                 CheckMark::Mixed,
                 "",
                 "",
                 ""},
        NoteCase{"DefaultProfileTakesTheNonAdministratorsPolicy",
                 kDefault,
                 {{kNonAdmins, NoRunOn()}, {kAdmins, NoRunOff()}},
                 {Answer::Asking, ""},
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Итог для новых пользователей: включено (\"Не администраторы\") — изменение здесь на них не "
                 "подействует\n",
                 "Локальная политика \"Не администраторы\": включено\n"},
        NoteCase{"DamagedFileOfAnotherLayerIsNamedForEverySetting",
                 Policy(LocalPolicyKind::AllUsers),
                 {{kAdmins, Bytes{'P', 'R', 'e', 'x', 1, 0, 0, 0}}},
                 kNonAdministrator,
                 List::User,
                 2,
                 CheckMark::Mixed,
                 "",
                 "Итог неизвестен: не прочитана политика \"Администраторы\" — откройте её, чтобы увидеть "
                 "причину\n",
                 "Локальная политика \"Администраторы\" не прочитана: Файл "
                 "\"C:\\Windows\\System32\\GroupPolicyUsers\\S-1-5-32-544\\User\\Registry.pol\" не является "
                 "файлом политики: чтение остановлено на байте 0 (в начале нет подписи PReg). Файл оставлен "
                 "без изменений.\n"},
        NoteCase{"NothingSetSaysNothing",
                 kPerson,
                 {{kComputer, NoRunOn()}, {kAdmins, NoRunOff()}},
                 kNonAdministrator,
                 List::User,
                 2,
                 CheckMark::Checked,
                 "",
                 "",
                 ""}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

TEST(LayerNotes, TheRuleSaysTheOrderAndWhenTheClientApplies) {
    EXPECT_EQ(
        kLayersRule,
        "Клиент групповой политики применяет локальные политики по очереди: \"Все пользователи\", затем "
        "\"Администраторы\" или \"Не администраторы\", затем политику учётной записи; где параметр "
        "задают несколько, действует последняя. Политики пользователя применяются при входе в систему "
        "(при быстром входе — иногда лишь со второго входа), политики компьютера — при его запуске; "
        "затем примерно каждые 90 минут, но параметры реестра — только если какая-нибудь политика "
        "изменилась, если обработка политики реестра не настроена на применение и неизменившихся "
        "политик.");
}

TEST(LayerNotes, OnlyAPersonAndAnAccountsPolicyNeedTheMembership) {
    EXPECT_TRUE(NeedsMembership(kPerson));
    EXPECT_TRUE(NeedsMembership(Policy(LocalPolicyKind::Account)));
    EXPECT_FALSE(NeedsMembership(Policy(LocalPolicyKind::NonAdministrators)));
    EXPECT_FALSE(NeedsMembership(Policy(LocalPolicyKind::AllUsers)));
    EXPECT_FALSE(NeedsMembership(kDefault));
}

TEST(LayerNotes, EditionWithoutGroupPolicyReadsNoLayer) {
    FakeMachine machine;
    machine.files = {{kComputer, NoRunOn()}};
    machine.productType = 0x65;  // PRODUCT_CORE: Windows Home
    const PolicyLayers layers = ReadPolicyLayers(kPerson, machine, kNonAdministrator);
    EXPECT_TRUE(layers.layers.empty());
    EXPECT_TRUE(SayLayers(layers, List::User, 9, StateForm{}).pane.empty());
}

// (version, setting) -> the line: Microsoft's "Changes to Group Policy settings for Windows 10 Start"
// lists NoFavoritesMenu and NoRecentDocsMenu as deprecated in Windows 8 (6.2), NoRun and NoSetFolders in
// Windows 10; nothing is said of a setting it states nothing against.
struct VersionCase {
    const char* name;
    WindowsVersion version;
    int index;  // in the per-user list
    bool said;
};

class VersionNotes : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionNotes, SayOnlyWhatMicrosoftDocuments) {
    const VersionCase& c = GetParam();
    const std::string_view line = "В этой версии Windows параметр не действует (документация Microsoft)";
    EXPECT_EQ(VersionNote(List::User, c.index, c.version), c.said ? line : std::string_view());
    const Setting& setting = kCatalogue[CatalogueIndexOf(List::User, c.index)];
    EXPECT_EQ(IneffectiveSettingWarning(setting, c.version).empty(), !c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Documented, VersionNotes,
    ::testing::Values(VersionCase{"RunOnWindows7Works", {6, 1, 7601}, 9, false},
                      VersionCase{"RunOnWindows81Works", {6, 3, 9600}, 9, false},
                      VersionCase{"RunOnWindows10IsSaid", {10, 0, 10240}, 9, true},
                      VersionCase{"RunOnWindows11IsSaid", {10, 0, 22631}, 9, true},
                      VersionCase{"SettingsFoldersOnWindows10IsSaid", {10, 0, 19045}, 11, true},
                      VersionCase{"SettingsFoldersOnWindows81Works", {6, 3, 9600}, 11, false},
                      VersionCase{"FavoritesOnWindows7Works", {6, 1, 7601}, 4, false},
                      VersionCase{"FavoritesOnWindows8IsSaid", {6, 2, 9200}, 4, true},
                      VersionCase{"RecentDocumentsOnWindows81IsSaid", {6, 3, 9600}, 8, true},
                      VersionCase{"DesktopWithoutAStatementSaysNothing", {10, 0, 22631}, 2, false},
                      VersionCase{"FindWithoutAStatementSaysNothing", {10, 0, 22631}, 6, false}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(VersionNotes, ARunWithoutAWindowNamesTheSetting) {
    const Setting& run = kCatalogue[CatalogueIndexOf(List::User, 9)];
    EXPECT_EQ(
        IneffectiveSettingWarning(run, {10, 0, 22631}),
        "Параметр \"Удаление команды \"Выполнить\" из меню \"Пуск\" (Windows 9x и NT)\" записан, но в этой "
        "версии Windows он не действует (документация Microsoft).");
}

}  // namespace
}  // namespace regtweak
