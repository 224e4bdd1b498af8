// One saved file per input, put into a window that already shows something: arbitrary bytes, or a .reg
// file made of the forms regedit writes (the program's keys and values, other programs' values, every
// kind of data, deletions, continuations) with lines spoiled now and then. What must hold:
//  - nothing crashes;
//  - a refused file changes nothing in the window;
//  - a file taken onto the window changes only the settings it states, and nothing when it states none;
//  - a file taken gives a whole state that, saved as a .reg file or as Registry.pol files and loaded
//    again, is the same state.
// Broken rules are counted and reported as every fuzzer does (tests/fuzz/broken_rule.h).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/policy/policy_file.h"
#include "platform/regfile/reg_file_reader.h"
#include "settings/export_plan.h"
#include "settings/file_into_form.h"
#include "settings/form_state.h"
#include "settings/pol_export.h"
#include "settings/reg_export.h"
#include "tests/fuzz/broken_rule.h"
#include "tests/fuzz/fuzz_input.h"

namespace regtweak::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum Count : std::size_t { kRefused, kTaken };
FuzzTally tally("reg-file", {"files refused", "taken"});

void Violation(const std::string& what) {
    tally.BrokenRule(what);
}

// Windows-1252 is not needed to find faults: each byte is the code point of the same number.
std::string Latin1(std::string_view ansi) {
    std::string out;
    for (const char ch : ansi) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string KeyLine(FuzzedDataProvider& input) {
    static const char* const kRoots[] = {
        "HKEY_CURRENT_USER", "HKCU", "HKEY_LOCAL_MACHINE", "HKLM", "HKEY_USERS", "HKU", "HKCR", "HKCC",
        "HKEY_DYN_DATA"};
    const std::string root = kRoots[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kRoots) - 1)];
    std::string path;
    if (input.ConsumeBool()) {
        path =
            std::string(kKeyPaths[input.ConsumeIntegralInRange<std::size_t>(0, kKeyPaths.size() - 1)].path);
    } else {
        path = "\\" + input.ConsumeRandomLengthString(24);
    }
    return std::string(input.ConsumeIntegralInRange(0, 5) == 0 ? "[-" : "[") + root + path + "]";
}

std::string HexList(FuzzedDataProvider& input) {
    std::string out;
    const auto count = input.ConsumeIntegralInRange<std::size_t>(0, 40);
    for (std::size_t i = 0; i < count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", input.ConsumeIntegral<std::uint8_t>());
        out += byte;
        if (i + 1 == count) break;
        const int split = input.ConsumeIntegralInRange(0, 19);
        out += split == 0 ? ",\\\r\n  " : split == 1 ? ",\\\r\n; a comment line\r\n  " : ",";
    }
    return out;
}

std::string ValueLine(FuzzedDataProvider& input) {
    std::string name;
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
        name = "@";
    } else if (input.ConsumeBool()) {
        name = "\"" +
               std::string(
                   kCatalogue[input.ConsumeIntegralInRange<std::size_t>(0, kCatalogue.size() - 1)].value) +
               "\"";
    } else {
        name = "\"" + std::to_string(input.ConsumeIntegralInRange(0, 4)) + "\"";
    }
    std::string data;
    switch (input.ConsumeIntegralInRange(0, 6)) {
        case 0: {
            char text[16];
            std::snprintf(text, sizeof text, "dword:%08x",
                          input.ConsumeBool() ? 1u : input.ConsumeIntegral<std::uint32_t>());
            data = text;
            break;
        }
        case 1:
            data = "\"" + input.ConsumeRandomLengthString(12) + "\"";
            break;
        case 2:
            data = "\"" + std::to_string(input.ConsumeIntegralInRange(0, 99999)) + "\"";
            break;
        case 3:
            data = "hex(" + std::to_string(input.ConsumeIntegralInRange(0, 11)) + "):" + HexList(input);
            break;
        case 4:
            data = "hex:" + HexList(input);
            break;
        case 5:
            data = "-";
            break;
        default:
            data = input.ConsumeRandomLengthString(16);
            break;
    }
    return name + "=" + data;
}

Bytes MadeFile(FuzzedDataProvider& input) {
    std::string text =
        input.ConsumeBool() ? "Windows Registry Editor Version 5.00\r\n\r\n" : "REGEDIT4\r\n\r\n";
    const auto lines = input.ConsumeIntegralInRange<std::size_t>(0, 60);
    for (std::size_t i = 0; i < lines && input.remaining_bytes() > 0; ++i) {
        const int kind = input.ConsumeIntegralInRange(0, 9);
        text += kind == 0   ? KeyLine(input)
                : kind == 1 ? "; " + input.ConsumeRandomLengthString(8)
                            : ValueLine(input);
        if (input.ConsumeIntegralInRange(0, 7) == 0) text += " ; " + input.ConsumeRandomLengthString(8);
        text += "\r\n";
    }
    return Bytes(text.begin(), text.end());
}

// A window as some loading left it, so that a refusal that touched it shows.
FormState ShownWindow(FuzzedDataProvider& input) {
    FormState state;
    for (CheckMark& mark : state.marks) mark = static_cast<CheckMark>(input.ConsumeIntegralInRange(0, 2));
    state.boxes = {"CD", "20000", "400"};
    state.programs = {"notepad.exe"};
    return state;
}

void Check(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const TargetKind kind = input.ConsumeBool() ? TargetKind::Policy : TargetKind::Registry;
    StateForm form;
    form.state = ShownWindow(input);
    const FileRule rule = input.ConsumeBool() ? FileRule::StatedOnly : FileRule::WholeState;
    const Bytes file = input.ConsumeBool() ? MadeFile(input) : input.ConsumeRemainingBytes<std::uint8_t>();
    const FormState before = form.state;
    std::vector<RegStatement> statements;
    try {
        statements = ReadRegFile(file, &Latin1);
    } catch (const RegFileError&) {
        tally.Count(kRefused);
        return;
    }
    FileIntoForm done;
    try {
        done = PutFileIntoForm(statements, kind, rule, form);
    } catch (const FileStatementError&) {
        tally.Count(kRefused);
        if (form.state != before) Violation("a refused file changed the window");
        return;
    }
    if (rule == FileRule::StatedOnly) {
        for (std::size_t i = 0; i < kCatalogue.size(); ++i)
            if (!done.stated[i] && form.state.marks[i] != before.marks[i])
                Violation("a setting the file does not state changed its mark");
        if (done.StatesNone() && form.state != before) Violation("a file of no setting changed the window");
    }
    // Taken: the file's whole state.
    PutFileIntoForm(statements, kind, FileRule::WholeState, form);
    tally.Count(kTaken);
    // The state saved and loaded again, as a .reg file (a policy's "Не задано" is what the file leaves
    // out) and as the two Registry.pol files.
    std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    try {
        StateForm fromPol;
        PutPolicyIntoForm(PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::CurrentUser)),
                          PolicyFile::Read(RegistryPolBytes(chosen, PredefinedRoot::LocalMachine)), kind,
                          FileRule::WholeState, fromPol);
        if (fromPol.state != form.state) Violation("a file's state saved as Registry.pol files differs");
        std::erase_if(chosen, [](const ChosenSetting& c) { return c.mark == CheckMark::Mixed; });
        StateForm fromReg;
        PutFileIntoForm(ReadRegFile(RegFileBytes(chosen)), kind, FileRule::WholeState, fromReg);
        if (fromReg.state != form.state) Violation("a file's state saved as a .reg file differs");
    } catch (const std::exception& e) {
        Violation(std::string("a file's state saved is refused: ") + e.what());
    }
}

}  // namespace
}  // namespace regtweak::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    regtweak::fuzz::tally.StartState(data, size);
    regtweak::fuzz::Check(data, size);
    return 0;
}
