#include "tests/fuzz/fuzz_input.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/text/utf.h"
#include "settings/catalogue.h"
#include "tests/support/store_image.h"

namespace regtweak::fuzz {
namespace {

// Characters are gathered as UTF-16, the window's own form, and converted once at the end.
void Append(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

char32_t AnyCharacter(FuzzedDataProvider& input) {
    const auto c = input.ConsumeIntegralInRange<char32_t>(1, 0x10FFFF);
    return c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : c;
}

// Characters a user types or pastes: each draw picks a family, so short inputs still reach each one.
char32_t BoxCharacter(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
        case 1:
            return input.ConsumeIntegralInRange<char32_t>(U'A', U'Z');
        case 2:
            return input.ConsumeIntegralInRange<char32_t>(U'a', U'z');
        case 3:
            return input.ConsumeIntegralInRange<char32_t>(U'0', U'9');
        case 4:
            return input.PickValueInArray(
                {U' ', U'\t', U'\r', U'\n', U'\u00A0', U'-', U'+', U',', U'\\', U'"'});
        case 5:
            return input.ConsumeIntegralInRange<char32_t>(U'\u0410', U'\u044F');  // Cyrillic
        default:
            return AnyCharacter(input);
    }
}

std::string Name(FuzzedDataProvider& input) {
    std::u16string name;
    const auto length = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < length; ++i) {
        char32_t c = BoxCharacter(input);
        if (c == U'\\') c = U'_';  // a backslash would make it a path
        Append(name, c);
    }
    return Utf16ToUtf8(name);
}

std::string KeyPathChoice(FuzzedDataProvider& input) {
    const std::string restrictRun = testing::FullPath(KeyId::RestrictRunKey);
    switch (input.ConsumeIntegralInRange(0, 13)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return testing::FullPath(input.PickValueInArray(
                {KeyId::ExplorerPolicyKey, KeyId::RestrictRunKey, KeyId::SystemPolicyKey,
                 KeyId::NetworkPolicyKey, KeyId::DesktopKey, KeyId::WindowMetricsKey, KeyId::ControlKey}));
        case 4:
            return restrictRun + "\\" + input.PickValueInArray({"Sub", "Sub\\Deeper", "1"});
        case 5:
            return "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
        case 6:
            return "HKCU\\Software\\Other";
        case 7:
            return "HKCU\\Control Panel\\Desktop\\Colors";
        case 8:
            return "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
        case 9:
            // The same path under the other root must stay untouched.
            return "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
        case 10: {
            // Another spelling of a catalogue key is the same key.
            std::string path = testing::FullPath(input.PickValueInArray(
                {KeyId::ExplorerPolicyKey, KeyId::RestrictRunKey, KeyId::DesktopKey, KeyId::ControlKey}));
            for (char& c : path)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            return "HK" + path.substr(2);
        }
        default: {
            std::string name = Name(input);
            if (name.empty()) name = "x";
            return testing::FullPath(KeyId::ExplorerPolicyKey) + "\\" + name;
        }
    }
}

std::string ValueNameChoice(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
        case 1:
            return std::string(
                kCatalogue[input.ConsumeIntegralInRange<std::size_t>(0, kCatalogue.size() - 1)].value);
        case 2:
            return testing::FoldAscii(
                kCatalogue[input.ConsumeIntegralInRange<std::size_t>(0, kCatalogue.size() - 1)].value);
        case 3:
            return std::to_string(input.ConsumeIntegralInRange(1, 14));
        default:
            return Name(input);
    }
}

std::vector<std::uint8_t> Bytes(FuzzedDataProvider& input, std::size_t maxLength) {
    return input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, maxLength));
}

std::vector<std::uint8_t> ValueData(FuzzedDataProvider& input, Reach& reach) {
    const auto choice = input.ConsumeIntegralInRange(0, 1023);
    if (choice == 1023 && reach.TakeHuge()) {
        // Far more data than any setting holds.
        return std::vector<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 200000),
                                         input.ConsumeIntegral<std::uint8_t>());
    }
    switch (choice % 8) {
        case 0:
        case 1:
            return DwordData(
                input.PickValueInArray<std::uint32_t>({0, 1, 2, 5, 0xFFFFFFFF, 0x3FFFFFF, 0x4000001,
                                                       0x80000000, input.ConsumeIntegral<std::uint32_t>()}));
        case 2:
        case 3:
        case 5:
            return SzData(WindowText(input, reach));
        case 4: {
            // Text cut short of its terminator, or of half a character.
            auto data = SzData(WindowText(input, reach));
            data.resize(data.size() -
                        input.ConsumeIntegralInRange<std::size_t>(0, data.size() > 2 ? 3 : data.size()));
            return data;
        }
        default:
            return Bytes(input, 64);
    }
}

std::uint32_t TypeChoice(FuzzedDataProvider& input) {
    return input.PickValueInArray<std::uint32_t>({kRegSz, kRegSz, kRegDword, kRegDword, kRegExpandSz,
                                                  kRegBinary, kRegMultiSz, kRegQword, kRegNone,
                                                  input.ConsumeIntegral<std::uint32_t>()});
}

void PutList(FuzzedDataProvider& input, Reach& reach, MemoryStore& store) {
    store.PutValue(testing::FullPath(KeyId::ExplorerPolicyKey), "RestrictRun", kRegDword, DwordData(1));
    // Mostly lists a user might keep; now and then one far longer than anyone would.
    const bool huge = input.ConsumeIntegralInRange(0, 63) == 63 && reach.TakeHuge();
    const auto count = huge ? input.ConsumeIntegralInRange(0, 3000) : input.ConsumeIntegralInRange(0, 24);
    const auto nonText = input.ConsumeIntegralInRange(0, 8);  // every n-th entry is not text; 0 for none
    const KeyPath& key = KeyPathOf(KeyId::RestrictRunKey);
    KeyHandle handle = kNoKey;
    // Written through the store, not the fixture calls, which walk the whole path for every value.
    store.CreateKey(store.Root(key.root), key.path.substr(1), handle);
    for (int i = 0; i < count; ++i) {
        const bool text = nonText == 0 || i % nonText != 0;
        const auto data = text ? SzData("C:\\Programs\\p" + std::to_string(i) + ".exe") : DwordData(i);
        store.SetValue(handle, std::to_string(i + 1), text ? kRegSz : kRegDword, data.data(),
                       static_cast<std::uint32_t>(data.size()));
    }
    store.CloseKey(handle);
}

}  // namespace

Reach Reach::Of(const std::uint8_t* data, std::size_t size) {
    // FNV-1a: every byte moves every bit, so no single mutation aims at the answer.
    std::uint64_t hash = 0xcbf29ce484222325;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3;
    return Reach(hash % 128 == 0);
}

std::string WindowText(FuzzedDataProvider& input, Reach& reach) {
    std::string text;
    // An exhausted input reads as zeros: the cheap, common choices come first.
    const auto choice = input.ConsumeIntegralInRange(0, 1023);
    if (choice == 1023 && reach.TakeHuge()) {
        // A paste of 100,000 characters.
        text.assign(100000, static_cast<char>(input.ConsumeIntegralInRange('0', 'Z')));
        return text;
    }
    switch (choice % 16) {
        case 1:
        case 2: {
            // Typed drive letters: each once, as the key filter lets them in.
            const auto mask = input.ConsumeIntegral<std::uint32_t>();
            for (int i = 25; i >= 0; --i)
                if (mask & (1u << i)) text += static_cast<char>('A' + i);
            return text;
        }
        case 3:
            return std::to_string(input.ConsumeIntegral<std::uint32_t>());
        default: {
            const auto length = input.ConsumeIntegralInRange(0, 40);  // 0 included: an empty box
            std::u16string units;
            for (int i = 0; i < length; ++i) Append(units, BoxCharacter(input));
            return Utf16ToUtf8(units);
        }
    }
}

RegistryFacts BuildRegistry(FuzzedDataProvider& input, Reach& reach, MemoryStore& store) {
    RegistryFacts facts;
    const auto steps = input.ConsumeIntegralInRange(0, 48);
    for (int i = 0; i < steps && input.remaining_bytes() > 0; ++i) {
        switch (input.ConsumeIntegralInRange(0, 15)) {
            case 13:
                store.PutKey(KeyPathChoice(input));
                break;
            case 14:
                if (input.ConsumeIntegralInRange(0, 3) == 3) {
                    store.DenyAccess(KeyPathChoice(input));
                    facts.accessDenied = true;
                }
                break;
            case 15:
                PutList(input, reach, store);
                break;
            default: {
                std::string key = KeyPathChoice(input);
                std::string name = ValueNameChoice(input);
                const std::uint32_t type = TypeChoice(input);
                store.PutValue(key, name, type, ValueData(input, reach));
                break;
            }
        }
    }
    return facts;
}

void EditWindow(FuzzedDataProvider& input, Reach& reach, testing::FakeForm& form) {
    const auto steps = input.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < steps && input.remaining_bytes() > 0; ++i) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1:
            case 2: {
                const Setting& s =
                    kCatalogue[input.ConsumeIntegralInRange<std::size_t>(0, kCatalogue.size() - 1)];
                form.Set(s, !form.IsChecked(s));
                break;
            }
            case 3:
            case 4:
                form.Text(input.PickValueInArray({Box::DriveLetters, Box::ServiceTimeout, Box::MenuDelay})) =
                    WindowText(input, reach);
                break;
            case 5:
            case 6:
                form.state.programs.push_back(WindowText(input, reach));
                break;
            case 7:
                if (!form.state.programs.empty())
                    form.state.programs.erase(
                        form.state.programs.begin() +
                        input.ConsumeIntegralInRange<std::ptrdiff_t>(
                            0, static_cast<std::ptrdiff_t>(form.state.programs.size()) - 1));
                break;
            case 8:
                form.state.programs.clear();
                break;
            default:
                // Letters in the digit boxes, digits and blanks in the letter box: what pasting allows.
                form.Text(Box::DriveLetters) += input.PickValueInArray({"a", "1", " ", "Б", "A"});
                break;
        }
    }
}

std::optional<InjectedFault> ChooseFault(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 3) != 3) return std::nullopt;
    const auto call = input.ConsumeIntegralInRange<std::uint64_t>(0, 400);
    const Status error = input.PickValueInArray(
        {kAccessDenied, kFileNotFound, kBadKey, kOutOfMemory, kNotEnoughMemory, kKeyDeleted, kInvalidHandle});
    return InjectedFault{call, error};
}

}  // namespace regtweak::fuzz
