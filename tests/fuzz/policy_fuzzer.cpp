// One local policy per input: its two Registry.pol files (arbitrary bytes, or files made from a registry
// with every special form mixed in and perhaps one byte spoiled) read as the export and OK read them, the
// user's edits, OK, and a gpt.ini of arbitrary text updated. What must hold:
//  - nothing crashes;
//  - a file that is not a policy file is refused naming it and a byte inside it, before anything is
//    decided, so nothing is written;
//  - a file read whole writes back byte for byte;
//  - loading never throws and shows what a memory store filled with the file's values shows, and the
//    client's action on each of the program's values (policy_statements.h) is the value that store holds;
//  - after OK every entry outside the program's keys is still there, in order and byte for byte, the
//    program's own follow them, both files read again, and loading them shows the window;
//  - a gpt.ini (single bytes, or UTF-16LE with its mark) is refused or updated in its own encoding, and a
//    second update lists the registry extension no second time.
// Broken rules are counted and reported as every fuzzer does (tests/fuzz/broken_rule.h).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/errors.h"
#include "platform/policy/gpt_ini.h"
#include "platform/policy/gpt_ini_file.h"
#include "platform/policy/policy_forms.h"
#include "platform/policy/policy_store.h"
#include "platform/policy/policy_tree.h"
#include "platform/policy/policy_writer.h"
#include "platform/registry/memory_store.h"
#include "platform/text/ascii_text.h"
#include "platform/text/utf.h"
#include "settings/apply_settings.h"
#include "settings/export_plan.h"
#include "settings/load_settings.h"
#include "settings/pol_export.h"
#include "settings/policy_marks.h"
#include "settings/policy_values.h"
#include "tests/fuzz/broken_rule.h"
#include "tests/fuzz/fuzz_input.h"

namespace regtweak::fuzz {
namespace {

using testing::FakeForm;
using Bytes = std::vector<std::uint8_t>;

enum Count : std::size_t { kRefused, kOks };  // OKs: states that reached OK on the policy
FuzzTally tally("policy", {"files refused", "OKs"});

void Violation(const std::string& what) {
    tally.BrokenRule(what);
}

// The special forms, mixed among a key's values.
void AddForms(FuzzedDataProvider& input, PolicyWriter& file, const std::string& key,
              const std::vector<StoredValue>& values) {
    const Bytes marker = Utf8ToRegistryBytes(" ");
    auto someName = [&]() -> std::string {
        if (!values.empty() && input.ConsumeBool())
            return values[input.ConsumeIntegralInRange<std::size_t>(0, values.size() - 1)].name;
        return std::string(
            kCatalogue[input.ConsumeIntegralInRange<std::size_t>(0, kCatalogue.size() - 1)].value);
    };
    switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0:
            file.Add(key, std::string(kDeleteValuePrefix) + someName(), kRegSz, marker);
            break;
        case 1:
            file.Add(key, input.PickValueInArray({"**delvals.", "**DelVals", "**delvals. "}), kRegSz, marker);
            break;
        case 2:
            file.Add(key, "**soft." + someName(), kRegDword,
                     DwordData(input.ConsumeIntegral<std::uint8_t>()));
            break;
        case 3:
            file.Add(key, "**DeleteValues", kRegSz, Utf8ToRegistryBytes(someName() + ";" + someName()));
            break;
        case 4:
            file.Add(key, "**DeleteKeys", kRegSz,
                     Utf8ToRegistryBytes(input.PickValueInArray({"RestrictRun", "Sub", "Policies"})));
            break;
        case 5:
            file.Add(key, input.PickValueInArray({"**SecureKey", "**unknown.x", ""}), kRegDword,
                     DwordData(1));
            break;
        default:
            break;
    }
}

// A registry as the fuzzer makes them, written out as the two files with the forms mixed in.
std::pair<Bytes, Bytes> BuiltFiles(FuzzedDataProvider& input, Reach& reach) {
    MemoryStore registry;
    BuildRegistry(input, reach, registry);
    PolicyWriter user;
    PolicyWriter machine;
    registry.VisitKeys([&](const std::string& path, const std::vector<StoredValue>& values) {
        const bool isUser = path.rfind("HKCU\\", 0) == 0;
        if (!isUser && path.rfind("HKLM\\", 0) != 0) return;
        const std::string key = path.substr(5);
        PolicyWriter& file = isUser ? user : machine;
        AddForms(input, file, key, values);
        for (const StoredValue& value : values) {
            file.Add(key, value.name, value.type, value.data);
            AddForms(input, file, key, values);
        }
    });
    return {user.Join({}), machine.Join({})};
}

void Spoil(FuzzedDataProvider& input, Bytes& file) {
    if (file.empty()) return;
    file[input.ConsumeIntegralInRange<std::size_t>(0, file.size() - 1)] =
        input.ConsumeIntegral<std::uint8_t>();
}

// The form after loading from a store into a window that showed before.
FormState Loaded(RegistryStore& store, const FormState& before = {}) {
    FakeForm form;
    form.state = before;
    std::string letters;
    SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters);
    return form.state;
}

// The same file's values put into a memory store key by key, all at once.
void FillEagerly(const PolicyFile& file, std::string_view root, MemoryStore& store) {
    const PolicyTree tree(file);
    for (std::size_t key = 0; key < tree.Size(); ++key) {
        if (tree.Gone(key)) continue;
        const std::string below = tree.PathOf(key);
        const std::string path = below.empty() ? std::string(root) : std::string(root) + "\\" + below;
        store.PutKey(path);
        store.PutValues(path, tree.ValuesOf(key));
    }
}

const std::vector<OwnedPolicyValue>& Owned() {
    static const std::vector<OwnedPolicyValue> owned = SettingsPolicyValues();
    return owned;
}

// The keys of the program's own values under a root, folded once for every entry of every state.
const std::vector<std::u16string>& ProgramsKeys(PredefinedRoot root) {
    static const auto folded = [](PredefinedRoot of) {
        std::vector<std::u16string> keys;
        for (const OwnedPolicyValue& owned : Owned())
            if (owned.root == of) keys.push_back(PolicyTree::FoldedPath(owned.key));
        return keys;
    };
    static const std::vector<std::u16string> user = folded(PredefinedRoot::CurrentUser);
    static const std::vector<std::u16string> machine = folded(PredefinedRoot::LocalMachine);
    return root == PredefinedRoot::CurrentUser ? user : machine;
}

bool InProgramsKeys(const PolicyEntry& entry, PredefinedRoot root) {
    const std::vector<std::u16string>& keys = ProgramsKeys(root);
    return std::find(keys.begin(), keys.end(), PolicyTree::FoldedPath(entry.key)) != keys.end();
}

// Every entry of before outside the program's keys is in after, in order and byte for byte, and
// everything after the last of them is in the program's keys.
std::string CheckKept(const PolicyDocument& before, const PolicyDocument& after, PredefinedRoot root) {
    std::size_t next = 0;
    auto bytesOf = [](const PolicyDocument& doc, const PolicyEntry& e) {
        return std::span(doc.bytes).subspan(e.source->begin, e.source->end - e.source->begin);
    };
    for (const PolicyEntry& entry : before.entries) {
        if (next < after.entries.size() &&
            std::ranges::equal(bytesOf(after, after.entries[next]), bytesOf(before, entry))) {
            ++next;
        } else if (!InProgramsKeys(entry, root)) {
            return "an entry of another program was lost: " + entry.key + " " + entry.value;
        }
    }
    for (; next < after.entries.size(); ++next)
        if (!InProgramsKeys(after.entries[next], root))
            return "an entry outside the program's keys appeared: " + after.entries[next].key;
    return {};
}

FormState ExpectedReload(FormState window) {
    if (testing::IsChecked(window, List::User, 3)) {
        std::string& letters = testing::Text(window, Box::DriveLetters);
        std::sort(letters.begin(), letters.end());
        letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    }
    if (!testing::IsChecked(window, List::User, 15)) window.programs.clear();
    return window;
}

// A cleared setting outside the Policies keys is written as no entry, and a "**soft." entry another
// program left for its value stays: that entry then sets the value where none is, as the client would.
// The reload may show such a setting set, with the soft entry's text in its box.
void AllowSoftOutside(const PolicyDocument& user, const PolicyDocument& machine, const FormState& window,
                      FormState& expected, const FormState& shown) {
    for (const Setting& s : kCatalogue) {
        const std::string_view key = KeyPathOf(s.key).path.substr(1);
        if (IsUnderPolicyKeys(key) || testing::IsChecked(window, s)) continue;
        const PolicyDocument& doc = KeyPathOf(s.key).root == PredefinedRoot::CurrentUser ? user : machine;
        const std::u16string folded = PolicyTree::FoldedPath(key);
        const std::string softValue = "**soft." + std::string(s.value);
        const bool soft = std::any_of(doc.entries.begin(), doc.entries.end(), [&](const PolicyEntry& e) {
            return EqualAsciiNoCase(e.value, softValue) && PolicyTree::FoldedPath(e.key) == folded;
        });
        if (!soft) continue;
        testing::Set(expected, s, testing::IsChecked(shown, s));
        if (s.box != Box::None) testing::Text(expected, s.box) = testing::Text(shown, s.box);
    }
}

void CheckPolicy(FuzzedDataProvider& input, Reach& reach) {
    const auto mode = input.ConsumeIntegral<std::uint8_t>();
    Bytes user;
    Bytes machine;
    if (mode & 1) {
        std::tie(user, machine) = BuiltFiles(input, reach);
        if (mode & 2) Spoil(input, input.ConsumeBool() ? user : machine);
    } else {
        // Arbitrary bytes, now and then after a good header, so the entries get read too.
        const Bytes header{'P', 'R', 'e', 'g', 1, 0, 0, 0};
        user = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 512));
        machine = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 64));
        if (mode & 2) user.insert(user.begin(), header.begin(), header.end());
    }
    FakeForm form;
    EditWindow(input, reach, form);
    std::vector<ChosenSetting> chosen;
    try {
        chosen = ChooseAllSettings(form);
    } catch (const ERangeError&) {
        return;  // the export stops before it reads any file
    }

    // The export: both files read whole first.
    PolicyFileWrites writes;
    try {
        writes = ExportIntoPolicyFiles({"U\\Registry.pol", user}, {"M\\Registry.pol", machine}, chosen);
    } catch (const std::runtime_error& e) {
        tally.Count(kRefused);
        const std::string message = e.what();
        bool named = false;
        for (const auto& [path, bytes] :
             {std::pair{"U\\Registry.pol", &user}, std::pair{"M\\Registry.pol", &machine}}) {
            try {
                ReadPolicy(*bytes);
            } catch (const PolicyReadError& error) {
                if (error.offset > bytes->size()) Violation("a refusal beyond the end of the file");
                named = message.find(path) != std::string::npos &&
                        message.find("на байте " + std::to_string(error.offset) + " ") != std::string::npos;
                break;
            }
        }
        if (!named) Violation("a refusal that names no damaged file and its byte: " + message);
        return;
    }
    const PolicyDocument userDoc = ReadPolicy(user);
    const PolicyDocument machineDoc = ReadPolicy(machine);
    if (!user.empty() && WritePolicy(userDoc) != user) Violation("a file read whole does not write back");
    if (!machine.empty() && WritePolicy(machineDoc) != machine)
        Violation("a file read whole does not write back");

    // Loading through the store shows what a memory store filled at once shows.
    PolicyStore store(PolicyFile::Read(user), PolicyFile::Read(machine), Owned());
    MemoryStore eager;
    FillEagerly(store.File(PredefinedRoot::CurrentUser), "HKCU", eager);
    FillEagerly(store.File(PredefinedRoot::LocalMachine), "HKLM", eager);
    for (const OwnedPolicyValue& owned : Owned())
        eager.PutKey((owned.root == PredefinedRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + owned.key);
    // The one reader's answer for each of the program's values agrees with the view loading reads.
    for (const OwnedPolicyValue& owned : Owned()) {
        if (owned.value.empty()) continue;
        const std::string path =
            (owned.root == PredefinedRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + owned.key;
        const std::optional<StoredValue> value = eager.GetValue(path, owned.value);
        const ClientAction action = store.ActionOn(owned.root, owned.key, owned.value);
        const bool set = action.kind == ClientAction::Kind::Set;
        if (set != value.has_value() || (set && (action.type != value->type || action.data != value->data)))
            Violation("the client's action on " + owned.value + " differs from the view loading reads");
    }
    FormState shown;
    try {
        shown = Loaded(store);
        if (shown != Loaded(eager)) Violation("the policy store loads otherwise than a filled memory store");
    } catch (const std::exception& e) {
        Violation(std::string("loading threw: ") + e.what());
        return;
    }

    // OK on the policy, and what it leaves.
    FakeForm window;
    window.state = form.state;
    try {
        {
            SettingsRegistry registry(store);
            ApplySettings(window, registry);
        }
        // Every setting written from its mark, as the export writes a whole state.
        std::array<bool, kCatalogue.size()> rewrite{};
        rewrite.fill(true);
        StatePolicySettings(store, MarksOf(window), rewrite, ClearedOutsidePolicyKeys::Unstated);
    } catch (const std::exception& e) {
        Violation(std::string("OK on a policy failed: ") + e.what());
        return;
    }
    tally.Count(kOks);
    Bytes userWritten = store.Write(PredefinedRoot::CurrentUser).file.Bytes();
    Bytes machineWritten = store.Write(PredefinedRoot::LocalMachine).file.Bytes();
    if (writes.user && writes.user->Bytes() != userWritten)
        Violation("the export and OK wrote different user files");
    try {
        const PolicyDocument userAfter = ReadPolicy(userWritten);
        const PolicyDocument machineAfter = ReadPolicy(machineWritten);
        if (const std::string lost = CheckKept(userDoc, userAfter, PredefinedRoot::CurrentUser);
            !lost.empty())
            Violation("user file: " + lost);
        if (const std::string lost = CheckKept(machineDoc, machineAfter, PredefinedRoot::LocalMachine);
            !lost.empty())
            Violation("machine file: " + lost);
        PolicyStore reread(PolicyFile::Read(std::move(userWritten)),
                           PolicyFile::Read(std::move(machineWritten)), Owned());
        const FormState again = Loaded(reread, window.state);
        FormState expected = ExpectedReload(window.state);
        AllowSoftOutside(userAfter, machineAfter, window.state, expected, again);
        if (again != expected) {
            std::ostringstream shown;
            PrintTo(again, &shown);
            shown << " instead of ";
            PrintTo(expected, &shown);
            Violation("loading what OK wrote shows " + shown.str().substr(0, 2000));
        }
    } catch (const PolicyReadError& e) {
        Violation(std::string("OK wrote a file that does not read: ") + e.what());
    }
}

// Single bytes as they stand, or UTF-16LE with its byte-order mark: the text widened unit by unit, or
// the random bytes themselves after the mark (odd sizes, surrogates, zero units).
std::vector<std::uint8_t> GptIniFileOf(FuzzedDataProvider& input) {
    const int encoding = input.ConsumeIntegralInRange(0, 2);
    const std::string text = input.ConsumeRandomLengthString(1024);
    std::vector<std::uint8_t> bytes;
    if (encoding == 0) return {text.begin(), text.end()};
    bytes = {0xFF, 0xFE};
    for (const char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        if (encoding == 1) bytes.push_back(0);
    }
    return bytes;
}

bool IsUtf16File(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

// How often the registry extension's GUID stands in the file, in either encoding.
std::size_t ExtensionCount(const std::vector<std::uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (IsUtf16File(bytes)) {
        text.clear();
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(bytes[i + 1] == 0 ? static_cast<char>(bytes[i]) : '?');
    }
    std::size_t n = 0;
    for (std::size_t at = text.find("35378EAC"); at != std::string::npos; at = text.find("35378EAC", at + 1))
        ++n;
    return n;
}

void CheckGptIni(FuzzedDataProvider& input) {
    const PolicyHalves halves{input.ConsumeBool(), input.ConsumeBool()};
    const std::vector<std::uint8_t> file = GptIniFileOf(input);
    std::vector<std::uint8_t> once;
    try {
        once = UpdateGptIniFile(file, halves);
    } catch (const GptIniError& e) {
        if (e.line == 0) Violation("a gpt.ini refused at no line");
        return;
    }
    if (!halves.user && !halves.machine) {
        if (once != file) Violation("a gpt.ini changed with nothing written");
        return;
    }
    if (IsUtf16File(file) != IsUtf16File(once) || (IsUtf16File(once) && once.size() % 2 != 0))
        Violation("a gpt.ini changed its encoding");
    try {
        const std::vector<std::uint8_t> twice = UpdateGptIniFile(once, halves);
        if (ExtensionCount(twice) != ExtensionCount(once))
            Violation("a second gpt.ini update listed the extension again");
    } catch (const GptIniError& e) {
        Violation(std::string("a gpt.ini the program wrote does not read: ") + e.what());
    }
}

}  // namespace
}  // namespace regtweak::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    regtweak::fuzz::tally.StartState(data, size);
    FuzzedDataProvider input(data, size);
    regtweak::fuzz::Reach reach = regtweak::fuzz::Reach::Of(data, size);
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
        regtweak::fuzz::CheckGptIni(input);
    } else {
        regtweak::fuzz::CheckPolicy(input, reach);
    }
    return 0;
}
