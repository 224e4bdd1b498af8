// A saved file put into the window: what each statement about a setting gives on each kind of target,
// the values refused, and the round trip from a window's state through both exports back to that state.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_statements.h"
#include "platform/policy/policy_store.h"
#include "platform/regfile/reg_file_reader.h"
#include "settings/export_plan.h"
#include "settings/file_into_form.h"
#include "settings/form_state.h"
#include "settings/pol_export.h"
#include "settings/policy_values.h"
#include "settings/read_settings.h"
#include "settings/reg_export.h"
#include "settings/write_settings.h"
#include "tests/support/memory_policy_target.h"
#include "tests/support/policy_bytes.h"

namespace regtweak::testing {
namespace {

std::vector<RegStatement> Reg(std::string_view body) {
    const std::string text = "Windows Registry Editor Version 5.00\n\n" + std::string(body);
    return ReadRegFile(Bytes(text.begin(), text.end()));
}

constexpr auto Apply = FileRule::StatedOnly, Restore = FileRule::WholeState;

// What the target holds before a change: every setting on, a value in every box and one program, so that
// whatever the file changes shows.
FormState Held() {
    FormState held;
    std::ranges::fill(held.marks, CheckMark::Checked);
    held.boxes = {"CD", "20000", "400"};
    held.programs = {"held.exe"};
    return held;
}

struct Put {
    FormState state;
    FileIntoForm done;
};

Put PutOnto(const std::vector<RegStatement>& statements, TargetKind kind, FileRule rule,
            const FormState& held = Held()) {
    StateForm form;
    form.state = held;
    FileIntoForm done = PutFileIntoForm(statements, kind, rule, form);
    return {form.state, std::move(done)};
}

FormState Whole(std::string_view body, TargetKind kind, std::size_t* passedOver = nullptr) {
    Put put = PutOnto(Reg(body), kind, Restore);
    if (passedOver != nullptr) *passedOver = put.done.passedOver;
    return put.state;
}

std::size_t At(std::string_view value) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (kCatalogue[i].value == value) return i;
    throw std::invalid_argument(std::string(value));
}

CheckMark MarkOf(const FormState& state, std::string_view value) {
    return state.marks[At(value)];
}

#define EXPLORER "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n"
#define DESKTOP "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
#define CONTROL "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control]\n"
#define RESTRICT_RUN \
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]\n"

constexpr auto kOn = CheckMark::Checked, kOff = CheckMark::Cleared, kUnset = CheckMark::Mixed;

// One statement about one setting, and the setting's mark after it under each rule on each kind of
// target. A change starts from Held(), where every setting is on.
struct MarkCase {
    const char* name;
    const char* body;
    const char* value;
    bool stated;
    CheckMark applyRegistry;
    CheckMark applyPolicy;
    CheckMark restoreRegistry;
    CheckMark restorePolicy;
};

class StatementMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(StatementMarks, UnderEachRuleOnEachKindOfTarget) {
    const MarkCase& c = GetParam();
    const std::vector<RegStatement> file = Reg(c.body);
    const struct {
        TargetKind kind;
        FileRule rule;
        CheckMark expected;
    } runs[] = {{TargetKind::Registry, Apply, c.applyRegistry},
                {TargetKind::Policy, Apply, c.applyPolicy},
                {TargetKind::Registry, Restore, c.restoreRegistry},
                {TargetKind::Policy, Restore, c.restorePolicy}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.kind == TargetKind::Policy ? "policy, " : "registry, ") +
                     (run.rule == Apply ? "apply" : "restore"));
        const Put put = PutOnto(file, run.kind, run.rule);
        EXPECT_EQ(MarkOf(put.state, c.value), run.expected);
        EXPECT_EQ(put.done.stated[At(c.value)], c.stated);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementMarks,
    ::testing::Values(
        MarkCase{"SetFlag", EXPLORER "\"NoRun\"=dword:00000001\n", "NoRun", true, kOn, kOn, kOn, kOn},
        MarkCase{"DeletedFlag", EXPLORER "\"NoRun\"=-\n", "NoRun", true, kOff, kOff, kOff, kOff},
        // Loading reads a flag at 0 as off; so does a file.
        MarkCase{"FlagAtZero", EXPLORER "\"NoClose\"=dword:00000000\n", "NoClose", true, kOff, kOff, kOff,
                 kOff},
        MarkCase{"ListSwitchAtZero", EXPLORER "\"RestrictRun\"=dword:0\n", "RestrictRun", true, kOff, kOff,
                 kOff, kOff},
        MarkCase{"UnmentionedFlag", EXPLORER "\"NoFind\"=dword:00000001\n", "NoRun", false, kOn, kOn, kOff,
                 kUnset},
        MarkCase{"FlagInDeletedKey", "[-HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies]\n",
                 "NoRun", true, kOff, kOff, kOff, kOff},
        MarkCase{"SetThenDeleted", EXPLORER "\"NoRun\"=dword:1\n\"noRUN\"=-\n", "NoRun", true, kOff, kOff,
                 kOff, kOff},
        MarkCase{"KeyDeletedThenSet",
                 "[-HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n" EXPLORER
                 "\"NoRun\"=dword:1\n",
                 "NoRun", true, kOn, kOn, kOn, kOn},
        // A deletion of the menu delay cannot be a policy's "Отключено": it says nothing.
        MarkCase{"DeletedMenuDelay", DESKTOP "\"MenuShowDelay\"=-\n", "MenuShowDelay", true, kOff, kUnset,
                 kOff, kUnset},
        MarkCase{"MenuDelayInDeletedKey", "[-HKEY_CURRENT_USER\\Control Panel\\Desktop]\n", "MenuShowDelay",
                 true, kOff, kUnset, kOff, kUnset},
        MarkCase{"SetMenuDelay", DESKTOP "\"MenuShowDelay\"=\"0\"\n", "MenuShowDelay", true, kOn, kOn, kOn,
                 kOn},
        MarkCase{"DeletedAnimation", "[HKCU\\Control Panel\\Desktop\\WindowMetrics]\n\"MinAnimate\"=-\n",
                 "MinAnimate", true, kOff, kUnset, kOff, kUnset},
        MarkCase{"DeletedServiceTimeout", CONTROL "\"WaitToKillServiceTimeout\"=-\n",
                 "WaitToKillServiceTimeout", true, kOff, kUnset, kOff, kUnset},
        MarkCase{"UnmentionedServiceTimeout", EXPLORER "\"NoRun\"=dword:1\n", "WaitToKillServiceTimeout",
                 false, kOn, kOn, kOff, kUnset},
        MarkCase{
            "SameNameOtherRoot",
            "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n\"NoRun\"=dword:1\n",
            "NoRun", false, kOn, kOn, kOff, kUnset},
        MarkCase{"SameKeyBelowHkeyUsers",
                 "[HKEY_USERS\\S-1-5-21-1-2-3-1001\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
                 "Explorer]\n\"NoRun\"=-\n",
                 "NoRun", false, kOn, kOn, kOff, kUnset}),
    [](const auto& info) { return std::string(info.param.name); });

// A policy file's own deletions, as the policy reader hands them over: "**del." of a value and
// "**delvals." of the list's key.
TEST(FileIntoForm, APolicysDeletionsTurnTheirSettingsOff) {
    const std::string explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    const std::vector<RegStatement> statements{{RegStatement::Action::DeleteValue,
                                                PredefinedRoot::CurrentUser,
                                                explorer,
                                                "NoRun",
                                                0,
                                                {},
                                                {FilePlace::Unit::ByteOffset, 8}},
                                               {RegStatement::Action::DeleteAllValues,
                                                PredefinedRoot::CurrentUser,
                                                explorer + "\\RestrictRun",
                                                "",
                                                0,
                                                {},
                                                {FilePlace::Unit::ByteOffset, 60}}};
    const Put put = PutOnto(statements, TargetKind::Policy, Apply);
    FormState expected = Held();
    expected.marks[At("NoRun")] = kOff;
    expected.programs.clear();  // the list of a switch that stays on, emptied
    EXPECT_EQ(put.state, expected);
    EXPECT_TRUE(put.done.stated[At("NoRun")]);
    EXPECT_TRUE(put.done.stated[At("RestrictRun")]);
    EXPECT_EQ(std::ranges::count(put.done.stated, true), 2);
}

// A held state with each of the three marks somewhere and a value in every box.
FormState MixedHeld(TargetKind kind) {
    FormState held = Held();
    for (std::size_t i = 0; i < held.marks.size(); ++i) {
        const CheckMark marks[] = {kOn, kOff, kUnset};
        held.marks[i] = marks[i % (kind == TargetKind::Policy ? 3 : 2)];
    }
    held.marks[At("NoRun")] = kOff;
    held.marks[At("RestrictRun")] = kOn;
    return held;
}

TEST(FileIntoForm, APartialFileKeepsEverySettingItDoesNotState) {
    for (const TargetKind kind : {TargetKind::Registry, TargetKind::Policy}) {
        const FormState held = MixedHeld(kind);
        const Put put = PutOnto(Reg(EXPLORER "\"NoRun\"=dword:00000001\n"), kind, Apply, held);
        FormState expected = held;
        expected.marks[At("NoRun")] = kOn;
        // The machine-wide timeout, the menu delay and their boxes among them.
        EXPECT_EQ(put.state, expected);
        StatedSettings stated{};
        stated[At("NoRun")] = true;
        EXPECT_EQ(put.done.stated, stated);
        EXPECT_FALSE(put.done.StatesNone());
    }
}

TEST(FileIntoForm, AFileOfNoneOfTheSettingsSaysSoAndChangesNothing) {
    const char* files[] = {
        "",
        "[HKEY_CURRENT_USER\\Software\\Vendor]\n\"Setting\"=dword:1\n[-HKEY_CLASSES_ROOT\\.old]\n",
        // Only names of the settings under the root they are not read from.
        "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n\"NoRun\"=dword:1\n",
        // Entries of a list whose switch is off, and stays off.
        RESTRICT_RUN "\"1\"=\"calc.exe\"\n",
    };
    for (const char* body : files) {
        SCOPED_TRACE(body);
        FormState held = Held();
        held.marks[At("RestrictRun")] = kOff;
        held.programs.clear();
        const Put put = PutOnto(Reg(body), TargetKind::Registry, Apply, held);
        EXPECT_TRUE(put.done.StatesNone());
        EXPECT_EQ(put.state, held);
    }
    const FileIntoForm none =
        PutOnto(Reg("[HKCU\\Software\\Vendor]\n\"a\"=\"b\"\n"), TargetKind::Registry, Apply).done;
    EXPECT_EQ(StatesNoneMessage("C:\\класс.reg", none),
              "В файле ничего не сказано ни об одной из настроек программы, ничего не изменено:\n"
              "C:\\класс.reg\nЗначения других программ в файле пропущены: 1.");
}

TEST(FileIntoForm, NamesASettingStatedBelowTheRootItIsNotReadFrom) {
    const Put put =
        PutOnto(Reg("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n"
                    "\"NoRun\"=dword:00000001\n"
                    "[HKEY_CURRENT_USER\\SYSTEM\\CurrentControlSet\\Control]\n"
                    "\"WaitToKillServiceTimeout\"=\"2000\"\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"NoRun\"=dword:1\n"),
                TargetKind::Registry, Apply);
    ASSERT_EQ(put.done.misplaced.size(), 2u);
    EXPECT_EQ(MisplacedText(put.done.misplaced[0]),
              "\"NoRun\" задаётся для пользователя, строка 4 пропущена");
    EXPECT_EQ(MisplacedText(put.done.misplaced[1]),
              "\"WaitToKillServiceTimeout\" задаётся для компьютера, строка 6 пропущена");
    EXPECT_EQ(put.done.passedOver, 1u);  // the vendor's own "NoRun"
    EXPECT_EQ(PassedOverText(put.done),
              "\nЗначения других программ в файле пропущены: 1."
              "\n\"NoRun\" задаётся для пользователя, строка 4 пропущена."
              "\n\"WaitToKillServiceTimeout\" задаётся для компьютера, строка 6 пропущена.");
    EXPECT_EQ(put.state, Held());
    // A list of the machine's: ten entries named, the rest counted.
    std::string list =
        "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]\n";
    for (int i = 1; i <= 12; ++i) list += "\"" + std::to_string(i) + "\"=\"tool.exe\"\n";
    const std::string text = PassedOverText(PutOnto(Reg(list), TargetKind::Registry, Apply).done);
    EXPECT_NE(text.find("\n\"RestrictRun\" задаётся для пользователя, строка 13 пропущена.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("строка 14"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\nЕщё таких значений пропущено: 2.")) << text;
    const MisplacedStatement inPolicy{&kCatalogue[At("NoDesktop")], {FilePlace::Unit::ByteOffset, 345}};
    EXPECT_EQ(MisplacedText(inPolicy),
              "\"NoDesktop\" задаётся для пользователя, запись с байта 345 пропущена");
}

// The list goes with its switch: entries replace it while the switch is on, and are passed over while
// it stays off.
struct ListCase {
    const char* name;
    const char* body;
    bool heldOn;
    std::vector<std::string> programs;
    bool stated;
    std::size_t passedOver;
};

class ProgramList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ProgramList, FollowsItsSwitch) {
    const ListCase& c = GetParam();
    FormState held = Held();
    if (!c.heldOn) {
        held.marks[At("RestrictRun")] = kOff;
        held.programs.clear();
    }
    const Put put = PutOnto(Reg(c.body), TargetKind::Registry, Apply, held);
    EXPECT_EQ(put.state.programs, c.programs);
    EXPECT_EQ(put.done.stated[At("RestrictRun")], c.stated);
    EXPECT_EQ(put.done.passedOver, c.passedOver);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ProgramList,
    ::testing::Values(
        ListCase{"SwitchAndEntries",
                 EXPLORER "\"RestrictRun\"=dword:1\n" RESTRICT_RUN "\"1\"=\"a.exe\"\n",
                 false,
                 {"a.exe"},
                 true,
                 0},
        ListCase{"EntriesReplaceTheListOfASwitchOn",
                 RESTRICT_RUN "\"1\"=\"a.exe\"\n\"2\"=\"b.exe\"\n",
                 true,
                 {"a.exe", "b.exe"},
                 true,
                 0},
        ListCase{
            "SwitchAloneKeepsTheList", EXPLORER "\"RestrictRun\"=dword:1\n", true, {"held.exe"}, true, 0},
        ListCase{"KeyDeletionEmptiesTheListOfASwitchOn",
                 "[-HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]\n",
                 true,
                 {},
                 true,
                 0},
        ListCase{"EntriesOfASwitchOffArePassedOver",
                 RESTRICT_RUN "\"1\"=\"a.exe\"\n\"2\"=-\n",
                 false,
                 {},
                 false,
                 2},
        ListCase{"SwitchOffTakesTheList",
                 EXPLORER "\"RestrictRun\"=-\n" RESTRICT_RUN "\"1\"=\"a.exe\"\n",
                 true,
                 {},
                 true,
                 0},
        ListCase{"DeletedEntryLeavesTheOthersInOrder",
                 RESTRICT_RUN "\"1\"=\"a.exe\"\n\"2\"=\"b.exe\"\n\"3\"=\"c.exe\"\n\"2\"=-\n\"1\"=\"A.exe\"\n"
                              "\"2\"=\"again.exe\"\n",
                 true,
                 {"A.exe", "c.exe", "again.exe"},
                 true,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileIntoForm, TakesValuesAndListAndCountsOtherProgramsValues) {
    std::size_t passedOver = 0;
    const FormState state =
        Whole(EXPLORER
              "\"NoDrives\"=dword:00000005\n"
              "\"RestrictRun\"=dword:00000001\n"
              "\"NoDriveTypeAutoRun\"=dword:000000ff\n"
              "[-HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
              "Explorer\\RestrictRun]\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
              "Explorer\\RestrictRun]\n"
              "\"1\"=\"notepad.exe\"\n\"2\"=\"C:\\\\Программы\\\\calc.exe\"\n\"1\"=\"first.exe\"\n"
              "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control]\n"
              "\"WaitToKillServiceTimeout\"=\"5000\"\n\"Other\"=\"x\"\n"
              "[-HKCU\\Software\\Vendor]\n",
              TargetKind::Registry, &passedOver);
    EXPECT_EQ(MarkOf(state, "NoDrives"), CheckMark::Checked);
    EXPECT_EQ(MarkOf(state, "RestrictRun"), CheckMark::Checked);
    EXPECT_EQ(MarkOf(state, "WaitToKillServiceTimeout"), CheckMark::Checked);
    EXPECT_EQ(state.boxes, (std::vector<std::string>{"AC", "5000", ""}));
    EXPECT_EQ(state.programs, (std::vector<std::string>{"first.exe", "C:\\Программы\\calc.exe"}));
    EXPECT_EQ(passedOver, 3u);
}

struct RefusedCase {
    const char* name;
    const char* body;
    const char* value;
    std::size_t line;
};

class RefusedValues : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedValues, NameTheSettingAndLine) {
    StateForm form;
    form.state.boxes[0] = "untouched";
    const FormState before = form.state;
    try {
        PutFileIntoForm(Reg(GetParam().body), TargetKind::Registry, Apply, form);
        FAIL() << "the file was taken";
    } catch (const FileStatementError& e) {
        EXPECT_EQ(e.setting->value, GetParam().value);
        EXPECT_EQ(e.place, (FilePlace{FilePlace::Unit::Line, GetParam().line}));
        const std::string message = FileStatementMessage("C:\\класс.reg", e);
        EXPECT_NE(message.find("C:\\класс.reg"), std::string::npos) << message;
        EXPECT_NE(message.find("строка " + std::to_string(GetParam().line)), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().value), std::string::npos) << message;
    }
    EXPECT_EQ(form.state, before);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValues,
    ::testing::Values(
        RefusedCase{"FlagAsText", EXPLORER "\"NoRun\"=\"1\"\n", "NoRun", 4},
        RefusedCase{"FlagTwo", EXPLORER "\"NoClose\"=dword:2\n", "NoClose", 4},
        RefusedCase{"FlagAsBinary", EXPLORER "\"NoRun\"=hex:01,00,00,00\n", "NoRun", 4},
        RefusedCase{"MaskWithStrayHighBits", EXPLORER "\"NoDrives\"=dword:04000001\n", "NoDrives", 4},
        RefusedCase{"DelayNotANumber", DESKTOP "\"MenuShowDelay\"=\"fast\"\n", "MenuShowDelay", 4},
        RefusedCase{"DelayAsDword", DESKTOP "\"MenuShowDelay\"=dword:0\n", "MenuShowDelay", 4},
        RefusedCase{"AnimationOne", "[HKCU\\Control Panel\\Desktop\\WindowMetrics]\n\"MinAnimate\"=\"1\"\n",
                    "MinAnimate", 4},
        RefusedCase{"ProgramNotText",
                    EXPLORER "\"RestrictRun\"=dword:1\n"
                             "[HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\"
                             "RestrictRun]\n\"1\"=dword:5\n",
                    "RestrictRun", 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's states worth a round trip: all off, all on with empty boxes, and all on with a value in
// every box and programs whose paths need escaping in a .reg file.
std::vector<FormState> States() {
    FormState off;
    FormState on;
    std::ranges::fill(on.marks, CheckMark::Checked);
    FormState full = on;
    full.boxes = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "20000", "200"};
    full.programs = {"C:\\Program Files\\Блокнот\\notepad.exe", "\\\\server\\share\\\"quoted\".exe",
                     "calc.exe"};
    FormState some = off;
    for (std::size_t i = 0; i < some.marks.size(); i += 3) some.marks[i] = CheckMark::Checked;
    some.boxes = {"CDZ", "", ""};
    return {off, on, full, some};
}

std::vector<ChosenSetting> ChosenOf(const FormState& state) {
    StateForm form;
    form.state = state;
    return ChooseAllSettings(form);
}

FormState Loaded(const std::vector<RegStatement>& statements, TargetKind kind) {
    return PutOnto(statements, kind, Restore).state;
}

// The state the two Registry.pol files the export writes for chosen give when put back.
FormState LoadedPolicy(const std::vector<ChosenSetting>& chosen, TargetKind kind) {
    StateForm form;
    form.state = Held();
    PutPolicyIntoForm(PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::CurrentUser)),
                      PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::LocalMachine)), kind, Restore,
                      form);
    return form.state;
}

TEST(FileRoundTrip, RegExportLoadsBackAsTheSameState) {
    for (const FormState& state : States()) {
        const Bytes file = RegFileBytes(ChosenOf(state));
        EXPECT_EQ(Loaded(ReadRegFile(file), TargetKind::Registry), state);
    }
}

TEST(FileRoundTrip, PolicyExportLoadsBackAsTheSameState) {
    for (const FormState& state : States()) {
        const auto chosen = ChosenOf(state);
        EXPECT_EQ(LoadedPolicy(chosen, TargetKind::Registry), state);
        // On a policy, what is off is "Отключено" where a policy can say so, "Не задано" elsewhere.
        FormState onPolicy = state;
        for (std::size_t i = 0; i < kCatalogue.size(); ++i)
            if (state.marks[i] == CheckMark::Cleared && !CanBeDisabled(kCatalogue[i]))
                onPolicy.marks[i] = CheckMark::Mixed;
        EXPECT_EQ(LoadedPolicy(chosen, TargetKind::Policy), onPolicy);
    }
}

// A policy's window with all three states: "Не задано" travels as nothing said, "Отключено" as the
// deletion, in both files.
TEST(FileRoundTrip, APolicysThreeStatesLoadBackOnAPolicy) {
    FormState state;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const CheckMark marks[] = {CheckMark::Checked, CheckMark::Cleared, CheckMark::Mixed};
        state.marks[i] = marks[i % 3];
        if (state.marks[i] == CheckMark::Cleared && !CanBeDisabled(kCatalogue[i]))
            state.marks[i] = CheckMark::Mixed;
    }
    state.marks[CatalogueIndexOf(List::User, 3)] = CheckMark::Checked;  // NoDrives
    state.boxes = {"AZ", "", ""};
    std::vector<ChosenSetting> chosen = ChosenOf(state);
    EXPECT_EQ(LoadedPolicy(chosen, TargetKind::Policy), state);

    std::erase_if(chosen, [](const ChosenSetting& c) { return c.mark == CheckMark::Mixed; });
    EXPECT_EQ(Loaded(ReadRegFile(RegFileBytes(chosen)), TargetKind::Policy), state);
}

TEST(FileIntoForm, RefusesAnInstructionOnTheProgramsOwnValue) {
    RegStatement soft{RegStatement::Action::PolicyInstruction,
                      PredefinedRoot::CurrentUser,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                      "**soft.NoDispCPL",
                      4,
                      {1, 0, 0, 0},
                      {FilePlace::Unit::ByteOffset, 8}};
    RegStatement otherSoft = soft;
    otherSoft.name = "**soft.Wallpaper";
    StateForm form;
    EXPECT_EQ(PutFileIntoForm(std::vector{otherSoft}, TargetKind::Policy, Restore, form).passedOver, 1u);
    try {
        PutFileIntoForm(std::vector{soft}, TargetKind::Policy, Restore, form);
        FAIL() << "the instruction was taken";
    } catch (const FileStatementError& e) {
        EXPECT_EQ(e.setting->value, "NoDispCPL");
        EXPECT_NE(FileStatementMessage("Registry.pol", e).find("байт 8"), std::string::npos);
    }
}

// A Group Policy object's files as the export lays them out, put into a form and read by the policy's
// own window.
constexpr std::u16string_view kExplorerKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr std::u16string_view kSystemKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr std::uint32_t kSzType = 1, kDwordType = 4;

struct PolicyFiles {
    std::vector<PolEntry> user;
    std::vector<PolEntry> machine;
};

Bytes BytesOf(const std::vector<PolEntry>& entries) {
    return entries.empty() ? Bytes{} : PolFile(entries);
}

Put PutPolicyOnto(const PolicyFiles& files, TargetKind kind, FileRule rule, const FormState& held = Held()) {
    StateForm form;
    form.state = held;
    FileIntoForm done = PutPolicyIntoForm(PolicyFile::Read(BytesOf(files.user)),
                                          PolicyFile::Read(BytesOf(files.machine)), kind, rule, form);
    return {form.state, std::move(done)};
}

// What the window loading the same files as a local policy shows.
FormState ShownByThePolicy(const PolicyFiles& files) {
    PolicyStore store(PolicyFile::Read(BytesOf(files.user)), PolicyFile::Read(BytesOf(files.machine)),
                      SettingsPolicyValues());
    StateForm form;
    std::string letters;
    ReadSettings(form, store, &store, letters);
    return form.state;
}

// The files, one setting, and the mark the Group Policy client's outcome gives it, typed out here: a
// policy's window shows it so, and so does the file put into a policy's form under either rule. A setting
// the files do not state ("Не задано") keeps the held mark under a change and is "Не задано" in a roll-back.
struct ClientCase {
    const char* name;
    PolicyFiles files;
    const char* value;
    CheckMark shown;
    std::string box;  // the setting's box afterwards, for those with one
};

class PolicyFileMarks : public ::testing::TestWithParam<ClientCase> {};

TEST_P(PolicyFileMarks, AreThePolicysOwnUnderEitherRule) {
    const ClientCase& c = GetParam();
    const std::size_t at = At(c.value);
    const bool stated = c.shown != kUnset;
    EXPECT_EQ(ShownByThePolicy(c.files).marks[at], c.shown);
    const struct {
        TargetKind kind;
        FileRule rule;
        CheckMark expected;
    } runs[] = {{TargetKind::Policy, Apply, stated ? c.shown : kOn},
                {TargetKind::Policy, Restore, c.shown},
                // A person's registry has no third state: what the client takes away is off there.
                {TargetKind::Registry, Apply, stated ? c.shown : kOn},
                {TargetKind::Registry, Restore, stated ? c.shown : kOff}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.kind == TargetKind::Policy ? "policy, " : "registry, ") +
                     (run.rule == Apply ? "apply" : "restore"));
        const Put put = PutPolicyOnto(c.files, run.kind, run.rule);
        EXPECT_EQ(put.state.marks[at], run.expected);
        EXPECT_EQ(put.done.stated[at], stated);
        const Setting& s = kCatalogue[at];
        if (stated && s.box != Box::None && s.box != Box::Programs) {
            EXPECT_EQ(put.state.boxes[TextBoxIndexOf(s.box)], c.box);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PolicyFileMarks,
    ::testing::Values(
        // Anything but "0" keeps the animation on: the restriction is taken away.
        ClientCase{"AnimationAtOne",
                   {{{u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", kSzType, Sz(u"1")}}, {}},
                   "MinAnimate",
                   kOff,
                   {}},
        ClientCase{"AnimationAtZero",
                   {{{u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", kSzType, Sz(u"0")}}, {}},
                   "MinAnimate",
                   kOn,
                   {}},
        // The client deletes everyone's own delay: Windows' default applies.
        ClientCase{"MenuDelayDeleted",
                   {{{u"Control Panel\\Desktop", u"**del.MenuShowDelay", kSzType, Marker()}}, {}},
                   "MenuShowDelay",
                   kOff,
                   ""},
        ClientCase{
            "ServiceTimeoutDeleted",
            {{},
             {{u"SYSTEM\\CurrentControlSet\\Control", u"**del.WaitToKillServiceTimeout", kSzType, Marker()}}},
            "WaitToKillServiceTimeout",
            kOff,
            ""},
        ClientCase{"ExplorerKeyDeletedFromAbove",
                   {{{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies", u"**DeleteKeys", kSzType,
                      Sz(u"Explorer")}},
                    {}},
                   "NoRun",
                   kOff,
                   {}},
        ClientCase{"ExplorerKeyDeletionLeavesTheSystemKey",
                   {{{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies", u"**DeleteKeys", kSzType,
                      Sz(u"Explorer")}},
                    {}},
                   "NoDispCPL",
                   kUnset,
                   {}},
        ClientCase{"DeleteValuesFirstName",
                   {{{std::u16string(kExplorerKey), u"**DeleteValues", kSzType, Sz(u"NoRun;NoFind")}}, {}},
                   "NoRun",
                   kOff,
                   {}},
        ClientCase{"DeleteValuesLastName",
                   {{{std::u16string(kExplorerKey), u"**DeleteValues", kSzType, Sz(u"NoRun;NoFind")}}, {}},
                   "NoFind",
                   kOff,
                   {}},
        ClientCase{"DeleteValuesOtherName",
                   {{{std::u16string(kExplorerKey), u"**DeleteValues", kSzType, Sz(u"NoRun;NoFind")}}, {}},
                   "NoClose",
                   kUnset,
                   {}},
        // Set where the registry holds no value: the restriction is on for everyone without their own.
        ClientCase{"SoftFlag",
                   {{{std::u16string(kSystemKey), u"**soft.NoDispCPL", kDwordType, Dword(1)}}, {}},
                   "NoDispCPL",
                   kOn,
                   {}},
        ClientCase{"SoftMenuDelay",
                   {{{u"Control Panel\\Desktop", u"**soft.MenuShowDelay", kSzType, Sz(u"400")}}, {}},
                   "MenuShowDelay",
                   kOn,
                   "400"},
        ClientCase{"DelValsAsTheFormatPageSpellsIt",
                   {{{std::u16string(kExplorerKey), u"NoRun", kDwordType, Dword(1)},
                     {std::u16string(kExplorerKey), u"**DelVals", kSzType, Marker()}},
                    {}},
                   "NoRun",
                   kOff,
                   {}},
        ClientCase{"LaterEntryWins",
                   {{{std::u16string(kExplorerKey), u"**del.NoFind", kSzType, Marker()},
                     {std::u16string(kExplorerKey), u"nofind", kDwordType, Dword(1)}},
                    {}},
                   "NoFind",
                   kOn,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolicyIntoForm, CountsOtherProgramsEntriesAndTakesTheListWithItsSwitch) {
    const std::u16string list = std::u16string(kExplorerKey) + u"\\RestrictRun";
    const PolicyFiles files{{{u"Software\\Vendor", u"Setting", kDwordType, Dword(1)},
                             {std::u16string(kExplorerKey), u"**SecureKey", kDwordType, Dword(1)},
                             {list, u"**delvals.", kSzType, Marker()},
                             {list, u"1", kSzType, Sz(u"a.exe")},
                             {list, u"2", kSzType, Sz(u"b.exe")}},
                            {}};
    // The switch held on: the list the client leaves replaces the held one.
    const Put put = PutPolicyOnto(files, TargetKind::Policy, Apply);
    EXPECT_EQ(put.state.programs, (std::vector<std::string>{"a.exe", "b.exe"}));
    EXPECT_EQ(put.state.marks[At("RestrictRun")], kOn);
    StatedSettings stated{};
    stated[At("RestrictRun")] = true;
    EXPECT_EQ(put.done.stated, stated);
    EXPECT_EQ(put.done.passedOver, 2u);  // the vendor's value and the key's "**SecureKey"
    // The switch held off: the entries are passed over, and nothing is stated.
    FormState off = Held();
    off.marks[At("RestrictRun")] = kOff;
    off.programs.clear();
    const Put passed = PutPolicyOnto(files, TargetKind::Policy, Apply, off);
    EXPECT_EQ(passed.state, off);
    EXPECT_TRUE(passed.done.StatesNone());
    EXPECT_EQ(passed.done.passedOver, 5u);
}

TEST(PolicyIntoForm, NamesASettingInTheOtherFile) {
    const Put put = PutPolicyOnto({{}, {{std::u16string(kExplorerKey), u"NoRun", kDwordType, Dword(1)}}},
                                  TargetKind::Policy, Apply);
    ASSERT_EQ(put.done.misplaced.size(), 1u);
    EXPECT_EQ(MisplacedText(put.done.misplaced[0]),
              "\"NoRun\" задаётся для пользователя, запись с байта 8 пропущена");
    EXPECT_TRUE(put.done.StatesNone());
    EXPECT_EQ(put.state, Held());
}

// A value the client would set but the window cannot show as it: the file is refused at its entry.
struct RefusedPolicyCase {
    const char* name;
    PolEntry entry;
    const char* value;
};

class RefusedPolicyValues : public ::testing::TestWithParam<RefusedPolicyCase> {};

TEST_P(RefusedPolicyValues, NameTheSettingAndByte) {
    const RefusedPolicyCase& c = GetParam();
    // An entry of another program first, so that the refused one starts past the header.
    const PolEntry other{u"Software\\Vendor", u"A", kDwordType, Dword(1)};
    const std::size_t place = PolHeader().size() + Encoded(other).size();
    StateForm form;
    form.state = Held();
    try {
        PutPolicyIntoForm(PolicyFile::Read(PolFile({other, c.entry})), PolicyFile::Read({}),
                          TargetKind::Policy, Apply, form);
        FAIL() << "the file was taken";
    } catch (const FileStatementError& e) {
        EXPECT_EQ(e.setting->value, c.value);
        EXPECT_EQ(e.place, (FilePlace{FilePlace::Unit::ByteOffset, place}));
        EXPECT_NE(FileStatementMessage("Registry.pol", e).find("байт " + std::to_string(place)),
                  std::string::npos);
    }
    EXPECT_EQ(form.state, Held());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedPolicyValues,
    ::testing::Values(
        RefusedPolicyCase{"FlagAsText", {std::u16string(kExplorerKey), u"NoRun", kSzType, Sz(u"1")}, "NoRun"},
        RefusedPolicyCase{
            "FlagTwo", {std::u16string(kExplorerKey), u"NoClose", kDwordType, Dword(2)}, "NoClose"},
        RefusedPolicyCase{"SoftFlagTwo",
                          {std::u16string(kExplorerKey), u"**soft.NoClose", kDwordType, Dword(2)},
                          "NoClose"},
        RefusedPolicyCase{"MaskWithStrayHighBits",
                          {std::u16string(kExplorerKey), u"NoDrives", kDwordType, Dword(0x04000001)},
                          "NoDrives"},
        RefusedPolicyCase{"DelayNotANumber",
                          {u"Control Panel\\Desktop", u"MenuShowDelay", kSzType, Sz(u"fast")},
                          "MenuShowDelay"},
        RefusedPolicyCase{"AnimationAsDword",
                          {u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", kDwordType, Dword(1)},
                          "MinAnimate"},
        RefusedPolicyCase{"ProgramNotText",
                          {std::u16string(kExplorerKey) + u"\\RestrictRun", u"1", kDwordType, Dword(5)},
                          "RestrictRun"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a policy target holds after a file's settings are written to it is what the form showed: the
// deletions outside the Policies keys are written as "**del.", and read back as "Отключено".
TEST(PolicyIntoForm, ThePolicyTargetWrittenReadsBackAsShown) {
    const PolicyFiles files{
        {{u"Control Panel\\Desktop\\WindowMetrics", u"MinAnimate", kSzType, Sz(u"1")},
         {u"Control Panel\\Desktop", u"**del.MenuShowDelay", kSzType, Marker()},
         {std::u16string(kExplorerKey), u"**DeleteValues", kSzType, Sz(u"NoRun;NoFind")}},
        {{u"SYSTEM\\CurrentControlSet\\Control", u"**del.WaitToKillServiceTimeout", kSzType, Marker()}}};
    for (const FileRule rule : {Apply, Restore}) {
        SCOPED_TRACE(rule == Apply ? "apply" : "restore");
        Bytes user;
        Bytes machine;
        MemoryPolicyTarget target(user, machine);
        StateForm form;
        std::string letters;
        RegistryStore& store = target.Open();  // before Policy(), which answers for an open target only
        ReadSettings(form, store, target.Policy(), letters);
        const FileIntoForm done =
            PutPolicyIntoForm(PolicyFile::Read(BytesOf(files.user)), PolicyFile::Read(BytesOf(files.machine)),
                              TargetKind::Policy, rule, form);
        StateForm reloaded;
        WriteSettings(target, form, rule == Apply ? done.stated : AllSettings(), reloaded, letters);
        target.Close();
        EXPECT_EQ(reloaded.state, form.state);
        for (const char* value :
             {"MinAnimate", "MenuShowDelay", "WaitToKillServiceTimeout", "NoRun", "NoFind"})
            EXPECT_EQ(MarkOf(reloaded.state, value), kOff) << value;
        EXPECT_EQ(MarkOf(reloaded.state, "NoClose"), kUnset);
        EXPECT_EQ(machine, PolFile({{u"SYSTEM\\CurrentControlSet\\Control", u"**del.WaitToKillServiceTimeout",
                                     kSzType, Marker()}}));
    }
}

}  // namespace
}  // namespace regtweak::testing
