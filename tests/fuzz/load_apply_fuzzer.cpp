// One state per input: a registry, a load, the user's edits, OK, and a second load. What must hold
// whatever the registry and the window held:
//  - nothing crashes, and loading never throws;
//  - no value and no key changes outside the thirty settings' own values and the allowed-programs key;
//  - after a successful apply the second load shows exactly what the window held;
//  - a failed apply throws, names the setting it stopped at, leaves the window alone and touches no
//    setting after that one;
//  - every key handle opened is closed again.
// Broken rules are counted and reported as every fuzzer does (tests/fuzz/broken_rule.h).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <sstream>
#include <string>

#include "platform/errors.h"
#include "platform/registry/memory_store.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "tests/fuzz/broken_rule.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/store_image.h"

namespace regtweak::fuzz {
namespace {

using testing::FakeForm;
using testing::StoreImage;

// Huge: states that held one thing far larger than anyone keeps.
enum Count : std::size_t { kAppliesFailed, kHuge };
FuzzTally tally("load-apply", {"applies that failed", "huge"});

void Violation(const std::string& what) {
    tally.BrokenRule(what);
}

void ExpectNoChangesOutside(const StoreImage& before, const StoreImage& after, const char* phase) {
    for (const std::string& change : testing::ChangesOutsideSettings(before, after))
        Violation(std::string(phase) + " changed " + change);
}

void InstallFault(MemoryStore& store, const std::optional<InjectedFault>& fault) {
    if (!fault) {
        store.SetFaultHook(nullptr);
        return;
    }
    const std::uint64_t at = store.CallCount() + fault->call;
    const Status error = fault->error;
    store.SetFaultHook(
        [at, error](const StoreCallInfo& call) { return call.sequence == at ? error : kSuccess; });
}

bool OnlyLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string SortedLetters(std::string_view text) {
    std::string letters(text);
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

// What the second load must show after a successful apply of this window.
FormState ExpectedReload(FormState window) {
    std::string& letters = testing::Text(window, Box::DriveLetters);
    if (testing::IsChecked(window, List::User, 3)) letters = SortedLetters(letters);
    if (!testing::IsChecked(window, List::User, 15)) window.programs.clear();
    return window;
}

// The catalogue position the apply stopped at, from its exception; nullopt when it names none.
std::optional<std::size_t> FailedPosition(const std::exception& e, bool rangeError) {
    if (rangeError) return testing::PositionOfValue("NoDrives");
    const std::string message = e.what();
    const std::string prefix = "Failed to set data for '";
    if (message.rfind(prefix, 0) != 0 || message.back() != '\'') return std::nullopt;
    const std::string name = message.substr(prefix.size(), message.size() - prefix.size() - 1);
    if (const auto position = testing::PositionOfValue(name)) return position;
    // An entry of the allowed-programs list is written under its number.
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return testing::PositionOfValue("RestrictRun");
    return std::nullopt;
}

void CheckOneState(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Reach reach = Reach::Of(data, size);
    MemoryStore store;
    const RegistryFacts facts = BuildRegistry(input, reach, store);
    const auto loadFault = ChooseFault(input);
    const auto applyFault = ChooseFault(input);
    const bool tinyList = input.ConsumeIntegralInRange(0, 15) == 15;

    FakeForm form;
    if (tinyList) form.programCapacity = input.ConsumeIntegralInRange<std::size_t>(0, 3);
    const StoreImage original = testing::ImageOf(store);
    std::string driveLetters;
    std::optional<SettingsRegistry> registry;
    InstallFault(store, loadFault);
    try {
        registry.emplace(LoadSettings(form, store, "Администратор", driveLetters));
    } catch (const std::exception& e) {
        Violation(std::string("loading threw: ") + e.what());
        return;
    }
    store.SetFaultHook(nullptr);
    form.programCapacity.reset();
    const StoreImage loaded = testing::ImageOf(store);
    ExpectNoChangesOutside(original, loaded, "loading");
    for (const auto& [path, values] : original)
        if (loaded.at(path) != values) Violation("loading changed a value in " + path);

    EditWindow(input, reach, form);
    if (reach.Taken()) tally.Count(kHuge);
    const FormState window = form.state;
    const std::string caption = form.caption;
    const bool driveMarkSet = testing::IsChecked(window, List::User, 3);
    const std::string& windowLetters = testing::Text(window, Box::DriveLetters);
    InstallFault(store, applyFault);
    bool failed = false;
    StoreImage afterApply;
    try {
        ApplySettings(form, *registry);
        afterApply = testing::ImageOf(store);
    } catch (const std::exception& e) {
        afterApply = testing::ImageOf(store);
        failed = true;
        tally.Count(kAppliesFailed);
        const bool rangeError = dynamic_cast<const ERangeError*>(&e) != nullptr;
        if (!rangeError && !dynamic_cast<const ERegistryException*>(&e))
            Violation(std::string("apply threw an unexpected exception: ") + e.what());
        if (rangeError && (std::string_view(e.what()) != "Range check error" || !driveMarkSet ||
                           OnlyLetters(windowLetters)))
            Violation(std::string("a range error without a non-letter in a set drive-letter box: ") +
                      e.what());
        const auto position = FailedPosition(e, rangeError);
        if (!position) {
            Violation(std::string("apply failed naming no setting: ") + e.what());
        } else {
            const Setting& stopped = kCatalogue[*position];
            if (!form.IsChecked(stopped))
                Violation("apply failed at a cleared setting: " + std::string(e.what()));
            // Applying never creates the desktop keys: a set setting there stops the write when they are
            // missing.
            const KeyPath& key = KeyPathOf(stopped.key);
            const bool keyMissing =
                !key.createdByApplying && !loaded.contains(testing::FoldAscii(testing::FullPath(key.id)));
            if (!rangeError && !applyFault && !facts.accessDenied && !keyMissing)
                Violation(std::string("apply failed with nothing in its way: ") + e.what());
            if (!rangeError && driveMarkSet && !OnlyLetters(windowLetters) && *position > 3)
                Violation("apply went past a bad drive-letter box");
            for (const std::string& touched : testing::SettingsTouchedFrom(*position + 1, loaded, afterApply))
                Violation("a failed apply touched " + touched + " after " + std::string(stopped.value));
        }
    }
    store.SetFaultHook(nullptr);
    if (!failed && driveMarkSet && !OnlyLetters(windowLetters))
        Violation("apply stored a drive-letter box holding a non-letter");
    if (form.state != window || form.caption != caption) Violation("apply changed the window");
    ExpectNoChangesOutside(loaded, afterApply, "applying");

    if (!failed && !applyFault) {
        FakeForm reloaded;
        reloaded.state = window;
        reloaded.caption = caption;
        std::string lettersAgain;
        { SettingsRegistry second = LoadSettings(reloaded, store, "Администратор", lettersAgain); }
        if (reloaded.state != ExpectedReload(window) || reloaded.caption != caption) {
            std::ostringstream shown;
            PrintTo(reloaded.state, &shown);
            shown << " caption \"" << reloaded.caption << "\" instead of ";
            PrintTo(ExpectedReload(window), &shown);
            shown << " caption \"" << caption << '"';
            Violation("the second load shows " + shown.str().substr(0, 2000));
        }
        if (testing::ImageOf(store) != afterApply) Violation("the second load changed the registry");
    }
    registry.reset();
    const bool closeFaulted = (loadFault || applyFault);  // a refused close leaves its handle behind
    if (!closeFaulted && store.OpenHandleCount() != 0)
        Violation(std::to_string(store.OpenHandleCount()) + " key handles left open");
}

}  // namespace
}  // namespace regtweak::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    regtweak::fuzz::tally.StartState(data, size);
    regtweak::fuzz::CheckOneState(data, size);
    return 0;
}
