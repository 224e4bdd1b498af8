// What the pane says of the other local policies: policy files planted in a fake machine, the group
// membership answered by the fake as Windows' NetUserGetLocalGroups would (LG_INCLUDE_INDIRECT: an
// administrator through a nested group is an administrator), each case read and then asked for one
// setting's note. The expected texts are written out here, never taken from the program's tables.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "settings/policy_layers.h"
#include "tests/support/policy_bytes.h"

namespace regtweak {
namespace {

using testing::Bytes;
using testing::Dword;
using testing::Marker;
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

constexpr char16_t kExplorer[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr std::uint32_t kSz = 1;
constexpr std::uint32_t kDword = 4;

Bytes NoRunOn() {
    return PolFile({{kExplorer, u"NoRun", kDword, Dword(1)}});
}
Bytes NoRunOff() {
    return PolFile({{kExplorer, u"**del.NoRun", kSz, Marker()}});
}
Bytes MenuDelay(std::u16string_view ms) {
    return PolFile({{u"Control Panel\\Desktop", u"MenuShowDelay", kSz, Sz(ms)}});
}

// The local groups Windows lists for the account with LG_INCLUDE_INDIRECT.
enum class Membership {
    Administrator,        // Administrators and Users directly
    NestedAdministrator,  // Users and a group of its own, which is itself a member of Administrators
    NonAdministrator,     // Users and a group of its own
    Unknown,              // the look-up fails
};

class FakeMachine final : public LayerMachine {
public:
    std::map<std::string, Bytes> files;
    Membership membership = Membership::NonAdministrator;
    bool appliesPolicies = true;
    std::vector<AccountPolicy> accounts;

    std::string SystemFolder() override { return kSystem32; }
    bool AppliesLocalPolicies() override { return appliesPolicies; }
    bool HasMultipleLocalPolicies() override { return true; }
    std::vector<std::string> LocalGroupsOf(const std::string&, const std::string&) override {
        switch (membership) {
            case Membership::Administrator:
                return {"S-1-5-32-544", "S-1-5-32-545"};
            case Membership::NestedAdministrator:
                return {"S-1-5-32-545", "S-1-5-21-1-2-3-1010", "S-1-5-32-544"};
            case Membership::NonAdministrator:
                return {"S-1-5-32-545", "S-1-5-21-1-2-3-1010"};
            case Membership::Unknown:
                break;
        }
        throw std::runtime_error("Пользователь не найден.");
    }
    std::vector<AccountPolicy> AccountPolicies() override { return accounts; }
    std::optional<Bytes> ReadFile(const std::string& path) override {
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
};

struct NoteCase {
    const char* name;
    LayerSubject subject;
    std::map<std::string, Bytes> files;
    Membership membership;
    // The window: the setting asked about, and its mark and box there.
    List list;
    int index;
    CheckMark windowMark;
    std::string windowBox;
    std::string expected;
};

LayerSubject Policy(LocalPolicyKind kind) {
    return {LayerSubject::Kind::Policy, kind, kind == LocalPolicyKind::Account ? kIvanSid : "",
            kind == LocalPolicyKind::Account ? "ivan" : ""};
}
const LayerSubject kPerson{LayerSubject::Kind::Person, LocalPolicyKind::AllUsers, kIvanSid, "PC\\ivan"};
const LayerSubject kDefault{LayerSubject::Kind::DefaultProfile, LocalPolicyKind::AllUsers, "", ""};

const std::string kPolicyClosing =
    "Клиент групповой политики применяет их вместе с этой при каждом обновлении политики и входе в систему; "
    "где параметр задают несколько политик, действует применённая последней: сначала \"Все пользователи\", "
    "затем \"Администраторы\" или \"Не администраторы\", затем политика учётной записи.";

class LayerNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(LayerNotes, SayWhatTheOtherPoliciesSet) {
    const NoteCase& c = GetParam();
    FakeMachine machine;
    machine.files = c.files;
    machine.membership = c.membership;
    machine.accounts = {{kIvanSid, "ivan"}};
    const PolicyLayers layers = ReadPolicyLayers(c.subject, machine);
    StateForm window;
    window.SetMark(c.list, c.index, c.windowMark);
    if (c.list == List::User && c.index == 24) window.SetBoxText(Box::MenuDelay, c.windowBox);
    if (c.list == List::Users) window.SetBoxText(Box::ServiceTimeout, c.windowBox);
    EXPECT_EQ(LayerNote(layers, c.list, c.index, window), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Planted, LayerNotes,
    ::testing::Values(
        NoteCase{"NonAdministratorsPolicyNamesTheComputerPolicyBelow",
                 Policy(LocalPolicyKind::NonAdministrators),
                 {{kComputer, NoRunOn()}},
                 Membership::NonAdministrator,
                 List::User,
                 9,
                 CheckMark::Mixed,
                 "",
                 "Локальная политика \"Все пользователи\": включено\r\n" + kPolicyClosing},
        NoteCase{"AllUsersPolicyNamesThePoliciesThatOverrideIt",
                 Policy(LocalPolicyKind::AllUsers),
                 {{kNonAdmins, NoRunOff()}, {kIvan, NoRunOn()}, {kComputer, NoRunOn()}},
                 Membership::NonAdministrator,
                 List::User,
                 9,
                 CheckMark::Checked,
                 "",
                 "Локальная политика \"Не администраторы\": отключено — перекрывает эту политику для не "
                 "администраторов\r\nЛокальная политика \"ivan\": включено — перекрывает эту политику для "
                 "пользователя \"ivan\"\r\n" +
                     kPolicyClosing},
        NoteCase{"AccountPolicyOfAnAdministratorNamesTheAdministratorsPolicy",
                 Policy(LocalPolicyKind::Account),
                 {{kAdmins, NoRunOff()}, {kNonAdmins, NoRunOn()}},
                 Membership::Administrator,
                 List::User,
                 9,
                 CheckMark::Mixed,
                 "",
                 "Локальная политика \"Администраторы\": отключено\r\n" + kPolicyClosing},
        NoteCase{
            "AdministratorsRegistryTakesTheAdministratorsPolicyThatDiffers",
            kPerson,
            {{kComputer, NoRunOn()}, {kAdmins, NoRunOff()}, {kNonAdmins, NoRunOn()}},
            Membership::Administrator,
            List::User,
            9,
            CheckMark::Checked,
            "",
            "Локальная политика \"Все пользователи\": включено\r\nЛокальная политика \"Администраторы\": "
            "отключено\r\nКлиент групповой политики при следующем обновлении политики или входе в систему "
            "вернёт этому параметру состояние из политики \"Администраторы\" (отключено), поэтому "
            "изменение здесь не сохранится."},
        NoteCase{
            "AdministratorThroughANestedGroupTakesTheAdministratorsPolicy",
            kPerson,
            {{kAdmins, NoRunOff()}, {kNonAdmins, NoRunOn()}},
            Membership::NestedAdministrator,
            List::User,
            9,
            CheckMark::Cleared,
            "",
            "Локальная политика \"Администраторы\": отключено\r\nКлиент групповой политики восстанавливает "
            "это состояние из политики \"Администраторы\" при каждом обновлении политики и входе в систему."},
        NoteCase{
            "NonAdministratorsRegistryHoldingThePolicysValue",
            kPerson,
            {{kComputer, MenuDelay(u"200")}, {kNonAdmins, MenuDelay(u"100")}, {kAdmins, MenuDelay(u"5")}},
            Membership::NonAdministrator,
            List::User,
            24,
            CheckMark::Checked,
            "100",
            "Локальная политика \"Все пользователи\": включено, значение 200\r\nЛокальная политика \"Не "
            "администраторы\": включено, значение 100\r\nКлиент групповой политики восстанавливает это "
            "состояние из политики \"Не администраторы\" при каждом обновлении политики и входе в систему."},
        NoteCase{"PersonsOwnAccountPolicyComesLast",
                 kPerson,
                 {{kIvan, NoRunOn()}},
                 Membership::NonAdministrator,
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Локальная политика \"PC\\ivan\": включено\r\nКлиент групповой политики при следующем "
                 "обновлении политики или входе в систему вернёт этому параметру состояние из политики "
                 "\"PC\\ivan\" (включено), поэтому изменение здесь не сохранится."},
        NoteCase{"MembershipUnknownKeepsTheGroupPoliciesOutAndSaysSo",
                 kPerson,
                 {{kNonAdmins, NoRunOn()}},
                 Membership::Unknown,
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 "Не удалось узнать, входит ли \"PC\\ivan\" в группу администраторов, поэтому политики "
                 "\"Администраторы\" и \"Не администраторы\" не учтены: Пользователь не найден."},
        NoteCase{"MembershipUnknownWithoutGroupPoliciesSaysNothing",
                 kPerson,
                 {{kComputer, Bytes{}}},
                 Membership::Unknown,
                 List::User,
                 9,
                 CheckMark::Cleared,
                 "",
                 ""},
        NoteCase{
            "MachineWideSettingOfARegistryComesFromTheComputerPolicy",
            kPerson,
            {{kComputerMachine, PolFile({{u"SYSTEM\\CurrentControlSet\\Control", u"WaitToKillServiceTimeout",
                                          kSz, Sz(u"5000")}})}},
            Membership::NonAdministrator,
            List::Users,
            0,
            CheckMark::Cleared,
            "",
            "Локальная политика \"Все пользователи\": включено, значение 5000\r\nКлиент групповой политики "
            "при следующем обновлении политики или входе в систему вернёт этому параметру состояние из "
            "политики \"Все пользователи\" (включено, значение 5000), поэтому изменение здесь не "
            "сохранится."},
        NoteCase{"MachineWideSettingOfAPolicyHasNoOtherLayer",
                 Policy(LocalPolicyKind::NonAdministrators),
                 {{kComputerMachine, PolFile({{u"SYSTEM\\CurrentControlSet\\Control",
                                               u"WaitToKillServiceTimeout", kSz, Sz(u"5000")}})}},
                 Membership::NonAdministrator,
                 List::Users,
                 0,
                 CheckMark::Mixed,
                 "",
                 ""},
        NoteCase{
            "DefaultProfileTakesTheNonAdministratorsPolicy",
            kDefault,
            {{kNonAdmins, NoRunOn()}, {kAdmins, NoRunOff()}},
            Membership::Administrator,
            List::User,
            9,
            CheckMark::Cleared,
            "",
            "Локальная политика \"Не администраторы\": включено\r\nКогда новый пользователь войдёт в "
            "систему, клиент групповой политики установит этому параметру состояние из политики \"Не "
            "администраторы\" (включено), поэтому изменение здесь на новых пользователей не подействует."},
        NoteCase{"DamagedFileOfAnotherLayerIsNamedForEverySetting",
                 Policy(LocalPolicyKind::AllUsers),
                 {{kAdmins, Bytes{'P', 'R', 'e', 'x', 1, 0, 0, 0}}},
                 Membership::NonAdministrator,
                 List::User,
                 2,
                 CheckMark::Mixed,
                 "",
                 "Локальная политика \"Администраторы\" не прочитана: Файл "
                 "\"C:\\Windows\\System32\\GroupPolicyUsers\\S-1-5-32-544\\User\\Registry.pol\" не является "
                 "файлом политики: чтение остановлено на байте 0 (в начале нет подписи PReg). Файл оставлен "
                 "без изменений."},
        NoteCase{"NothingSetSaysNothing",
                 kPerson,
                 {{kComputer, NoRunOn()}, {kAdmins, NoRunOff()}},
                 Membership::NonAdministrator,
                 List::User,
                 2,
                 CheckMark::Checked,
                 "",
                 ""}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

TEST(LayerNotes, EditionWithoutGroupPolicyReadsNoLayer) {
    FakeMachine machine;
    machine.files = {{kComputer, NoRunOn()}};
    machine.appliesPolicies = false;
    const PolicyLayers layers = ReadPolicyLayers(kPerson, machine);
    EXPECT_TRUE(layers.layers.empty());
    EXPECT_EQ(LayerNote(layers, List::User, 9, StateForm{}), "");
}

}  // namespace
}  // namespace regtweak
