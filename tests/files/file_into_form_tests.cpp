// A saved file put into the window: what each statement about a setting gives on each kind of target,
// the values refused, and the round trip from a window's state through both exports back to that state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_statements.h"
#include "platform/regfile/reg_file_reader.h"
#include "settings/export_plan.h"
#include "settings/file_into_form.h"
#include "settings/form_state.h"
#include "settings/pol_export.h"
#include "settings/reg_export.h"

namespace regtweak::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<RegStatement> Reg(std::string_view body) {
    const std::string text = "Windows Registry Editor Version 5.00\n\n" + std::string(body);
    return ReadRegFile(Bytes(text.begin(), text.end()));
}

FormState Put(std::string_view body, TargetKind kind, std::size_t* passedOver = nullptr) {
    StateForm form;
    const FileIntoForm done = PutFileIntoForm(Reg(body), kind, form);
    if (passedOver != nullptr) *passedOver = done.passedOver;
    return form.state;
}

CheckMark MarkOf(const FormState& state, std::string_view value) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (kCatalogue[i].value == value) return state.marks[i];
    throw std::invalid_argument(std::string(value));
}

#define EXPLORER "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n"
#define DESKTOP "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"

struct MarkCase {
    const char* name;
    const char* body;
    const char* value;
    CheckMark registry;
    CheckMark policy;
};

class StatementMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(StatementMarks, OnEachKindOfTarget) {
    const MarkCase& c = GetParam();
    EXPECT_EQ(MarkOf(Put(c.body, TargetKind::Registry), c.value), c.registry);
    EXPECT_EQ(MarkOf(Put(c.body, TargetKind::Policy), c.value), c.policy);
}

constexpr auto kOn = CheckMark::Checked, kOff = CheckMark::Cleared, kUnset = CheckMark::Mixed;

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementMarks,
    ::testing::Values(
        MarkCase{"SetFlag", EXPLORER "\"NoRun\"=dword:00000001\n", "NoRun", kOn, kOn},
        MarkCase{"DeletedFlag", EXPLORER "\"NoRun\"=-\n", "NoRun", kOff, kOff},
        MarkCase{"UnmentionedFlag", EXPLORER "\"NoFind\"=dword:00000001\n", "NoRun", kOff, kUnset},
        MarkCase{"FlagInDeletedKey", "[-HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies]\n",
                 "NoRun", kOff, kOff},
        MarkCase{"SetThenDeleted", EXPLORER "\"NoRun\"=dword:1\n\"noRUN\"=-\n", "NoRun", kOff, kOff},
        MarkCase{"KeyDeletedThenSet",
                 "[-HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n" EXPLORER
                 "\"NoRun\"=dword:1\n",
                 "NoRun", kOn, kOn},
        // A deletion of the menu delay cannot be a policy's "Отключено": it says nothing.
        MarkCase{"DeletedMenuDelay", DESKTOP "\"MenuShowDelay\"=-\n", "MenuShowDelay", kOff, kUnset},
        MarkCase{"SetMenuDelay", DESKTOP "\"MenuShowDelay\"=\"0\"\n", "MenuShowDelay", kOn, kOn},
        MarkCase{
            "SameNameOtherRoot",
            "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\n\"NoRun\"=dword:1\n",
            "NoRun", kOff, kUnset}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileIntoForm, TakesValuesAndListAndCountsOtherProgramsValues) {
    std::size_t passedOver = 0;
    const FormState state =
        Put(EXPLORER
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
        PutFileIntoForm(Reg(GetParam().body), TargetKind::Registry, form);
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
        RefusedCase{"FlagZero", EXPLORER "\"NoRun\"=dword:0\n", "NoRun", 4},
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
    StateForm form;
    PutFileIntoForm(statements, kind, form);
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
        std::vector<RegStatement> statements =
            PolicyStatements(PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::CurrentUser)),
                             PredefinedRoot::CurrentUser);
        const std::vector<RegStatement> machine =
            PolicyStatements(PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::LocalMachine)),
                             PredefinedRoot::LocalMachine);
        statements.insert(statements.end(), machine.begin(), machine.end());
        EXPECT_EQ(Loaded(statements, TargetKind::Registry), state);
        // On a policy, what is off is "Отключено" where a policy can say so, "Не задано" elsewhere.
        FormState onPolicy = state;
        for (std::size_t i = 0; i < kCatalogue.size(); ++i)
            if (state.marks[i] == CheckMark::Cleared && !CanBeDisabled(kCatalogue[i]))
                onPolicy.marks[i] = CheckMark::Mixed;
        EXPECT_EQ(Loaded(statements, TargetKind::Policy), onPolicy);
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
    std::vector<RegStatement> statements = PolicyStatements(
        PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::CurrentUser)), PredefinedRoot::CurrentUser);
    const std::vector<RegStatement> machine =
        PolicyStatements(PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::LocalMachine)),
                         PredefinedRoot::LocalMachine);
    statements.insert(statements.end(), machine.begin(), machine.end());
    EXPECT_EQ(Loaded(statements, TargetKind::Policy), state);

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
    EXPECT_EQ(PutFileIntoForm(std::vector{otherSoft}, TargetKind::Policy, form).passedOver, 1u);
    try {
        PutFileIntoForm(std::vector{soft}, TargetKind::Policy, form);
        FAIL() << "the instruction was taken";
    } catch (const FileStatementError& e) {
        EXPECT_EQ(e.setting->value, "NoDispCPL");
        EXPECT_NE(FileStatementMessage("Registry.pol", e).find("байт 8"), std::string::npos);
    }
}

}  // namespace
}  // namespace regtweak::testing
