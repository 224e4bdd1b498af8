// Every registry call of a full load and of a full apply is made to fail in turn, with each Win32 error
// that matters, and the outcome is checked against the same run without a fault:
//  - a load never throws, changes nothing, and every setting the failed call did not serve shows what
//    the clean load showed;
//  - an apply either goes on (a failed deletion, enumeration or close) or stops with the message that
//    names the setting being written, keeps the window as it was, makes no change after the failed
//    call, leaves every setting before the failing one as the clean apply wrote it and every one after
//    it as it was; and never changes anything outside the settings' own values.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry/memory_store.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "tests/settings/fake_form.h"
#include "tests/support/store_image.h"

namespace regtweak {
namespace {

using testing::FakeForm;
using testing::FoldAscii;
using testing::FullPath;
using testing::StoreImage;

constexpr Status kErrors[] = {kAccessDenied, kFileNotFound, kBadKey, kOutOfMemory, kNotEnoughMemory};

// A machine where every setting is on, the allowed-programs key holds three entries and a subkey
// tree, and each key holds a value of its own that is none of the program's business.
void Populate(MemoryStore& store) {
    for (const KeyPath& key : kKeyPaths)
        store.PutValue(FullPath(key.id), "Unrelated", kRegSz, SzData("keep"));
    for (const Setting& s : kCatalogue) {
        const std::string key = FullPath(s.key);
        switch (s.kind) {
            case Kind::Flag:
            case Kind::ProgramList:
                store.PutValue(key, s.value, kRegDword, DwordData(1));
                break;
            case Kind::DriveMask:
                store.PutValue(key, s.value, kRegDword, DwordData(5));
                break;
            case Kind::TextValue:
                store.PutValue(key, s.value, kRegSz, SzData("400"));
                break;
            case Kind::TextFlag:
                store.PutValue(key, s.value, kRegSz, SzData(kTextFlagOn));
                break;
        }
    }
    const std::string programs = FullPath(kProgramListKey);
    for (const char* n : {"1", "2", "3"})
        store.PutValue(programs, n, kRegSz, SzData(std::string("C:\\p") + n + ".exe"));
    store.PutValue(programs + "\\Sub\\Deeper", "x", kRegDword, DwordData(1));
    store.PutKey(programs + "\\Other");
}

// What the window shows of one setting: its mark and its value box.
std::string Shown(const FakeForm& form, const Setting& s) {
    std::string shown = form.IsChecked(s) ? "on" : "off";
    if (s.box == Box::Programs) {
        for (const auto& p : form.state.programs) shown += "|" + p;
    } else if (s.box != Box::None) {
        shown += "|" + form.BoxText(s.box);
    }
    return shown;
}

// The settings a logged call serves: the owner of the value it reads or writes, every setting of the
// key it opens, the program list for anything in the allowed-programs key.
std::set<std::size_t> Served(const StoreCallInfo& call) {
    std::set<std::size_t> served;
    const std::string path = FoldAscii(call.path);
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        const bool inKey = FoldAscii(FullPath(s.key)) == path;
        const bool programs = s.kind == Kind::ProgramList && testing::InProgramKey(path);
        switch (call.call) {
            case StoreCall::QueryValue:
            case StoreCall::SetValue:
            case StoreCall::DeleteValue:
                if ((inKey && FoldAscii(s.value) == FoldAscii(call.name)) || programs) served.insert(i);
                break;
            case StoreCall::OpenKey:
            case StoreCall::CreateKey:
            case StoreCall::QueryInfo:
            case StoreCall::EnumKey:
            case StoreCall::EnumValue:
            case StoreCall::DeleteKey:
                if (inKey || programs) served.insert(i);
                break;
            case StoreCall::CloseKey:
                break;
        }
    }
    return served;
}

FormState InitialWindow() {
    FormState w;
    for (int i = 0; i < static_cast<int>(kUserSettingCount); i += 3) testing::Set(w, List::User, i);
    testing::Text(w, Box::DriveLetters) = "Q";
    testing::Text(w, Box::ServiceTimeout) = "before";
    testing::Text(w, Box::MenuDelay) = "before";
    return w;
}

std::string Describe(const StoreCallInfo& call, Status error) {
    return "call " + std::to_string(call.sequence) + " (kind " + std::to_string(static_cast<int>(call.call)) +
           " on " + call.path + " [" + call.name + "]) failing with " + std::to_string(error);
}

TEST(FaultSweep, ALoadGoesOnWithTheSettingsTheFailedCallDidNotServe) {
    MemoryStore clean;
    Populate(clean);
    clean.SetCallLogging(true);
    FakeForm cleanForm;
    cleanForm.state = InitialWindow();
    std::string letters;
    { SettingsRegistry r = LoadSettings(cleanForm, clean, "Admin", letters); }
    const std::vector<StoreCallInfo> log = clean.CallLog();
    const StoreImage expected = testing::ImageOf(clean);
    ASSERT_GT(log.size(), 40u);

    for (const StoreCallInfo& failing : log) {
        for (const Status error : kErrors) {
            SCOPED_TRACE(Describe(failing, error));
            MemoryStore store;
            Populate(store);
            store.SetFaultHook(
                [&](const StoreCallInfo& c) { return c.sequence == failing.sequence ? error : kSuccess; });
            FakeForm form;
            form.state = InitialWindow();
            std::string found;
            EXPECT_NO_THROW({ SettingsRegistry r = LoadSettings(form, store, "Admin", found); });
            EXPECT_EQ(testing::ImageOf(store), expected);
            if (failing.call != StoreCall::CloseKey) {
                EXPECT_EQ(store.OpenHandleCount(), 0u);
            }
            const std::set<std::size_t> served = Served(failing);
            for (std::size_t i = 0; i < kCatalogue.size(); ++i)
                if (!served.contains(i)) {
                    EXPECT_EQ(Shown(form, kCatalogue[i]), Shown(cleanForm, kCatalogue[i])) << i;
                }
            EXPECT_EQ(form.caption, cleanForm.caption);
        }
    }
}

struct ApplyCase {
    const char* name;
    FormState window;
};

FormState Window(bool (*on)(std::size_t)) {
    FormState w;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) testing::Set(w, kCatalogue[i], on(i));
    testing::Text(w, Box::DriveLetters) = "CA";
    testing::Text(w, Box::ServiceTimeout) = "30000";
    testing::Text(w, Box::MenuDelay) = "200";
    w.programs = {"C:\\new1.exe", "C:\\new2.exe"};  // one fewer than stored: the third goes
    return w;
}

class ApplyFaultSweep : public ::testing::TestWithParam<ApplyCase> {};

void PrintTo(const ApplyCase& c, std::ostream* os) {
    *os << c.name;
}

// Settings sharing a key in a row form a run; a run starts with the opening of its key.
std::size_t RunOf(std::size_t position) {
    std::size_t run = 0;
    for (std::size_t i = 1; i <= position; ++i)
        if (kCatalogue[i].key != kCatalogue[i - 1].key) ++run;
    return run;
}

// The run whose key the logged call opens, or none when it opens no setting's key.
std::optional<std::size_t> RunOpenedBy(const std::vector<StoreCallInfo>& log, std::size_t index) {
    auto opensRun = [&](const StoreCallInfo& c) {
        return (c.call == StoreCall::OpenKey || c.call == StoreCall::CreateKey) &&
               !testing::InProgramKey(FoldAscii(c.path));
    };
    if (!opensRun(log[index])) return std::nullopt;
    std::size_t run = 0;
    for (std::size_t j = 0; j < index; ++j)
        if (opensRun(log[j])) ++run;
    return run;
}

// The catalogue position the failing call stops an apply at, or none when the apply goes on.
std::optional<std::size_t> ExpectedStop(const std::vector<StoreCallInfo>& log, std::size_t failingIndex,
                                        const FormState& window) {
    const StoreCallInfo& call = log[failingIndex];
    auto on = [&](std::size_t i) { return testing::IsChecked(window, kCatalogue[i]); };
    if (call.call == StoreCall::SetValue) {
        const std::set<std::size_t> served = Served(call);
        return served.empty() ? std::nullopt : std::optional(*served.begin());
    }
    if (call.call == StoreCall::CreateKey && testing::InProgramKey(FoldAscii(call.path)))
        return testing::PositionOfValue("RestrictRun");  // creating the key belongs to writing the list
    if (const auto run = RunOpenedBy(log, failingIndex)) {
        // A run whose key cannot be opened stops at its first set setting; cleared ones are skipped.
        for (std::size_t i = 0; i < kCatalogue.size(); ++i)
            if (RunOf(i) == *run && on(i)) return i;
    }
    return std::nullopt;
}

TEST_P(ApplyFaultSweep, StopsAtTheRightSettingOrGoesOnAndNeverStraysOutside) {
    const FormState& window = GetParam().window;
    auto loadedStore = [](MemoryStore& store, FakeForm& form) {
        Populate(store);
        std::string letters;
        SettingsRegistry registry = LoadSettings(form, store, "Admin", letters);
        form.state = FormState{};
        form.caption.clear();
        return registry;
    };

    MemoryStore clean;
    FakeForm cleanForm;
    SettingsRegistry cleanRegistry = loadedStore(clean, cleanForm);
    cleanForm.state = window;
    const StoreImage before = testing::ImageOf(clean);
    const std::uint64_t start = clean.CallCount();
    clean.SetCallLogging(true);
    ASSERT_NO_THROW(ApplySettings(cleanForm, cleanRegistry));
    const std::vector<StoreCallInfo> log = clean.CallLog();
    const StoreImage applied = testing::ImageOf(clean);
    ASSERT_GT(log.size(), 30u);

    for (std::size_t k = 0; k < log.size(); ++k) {
        for (const Status error : kErrors) {
            SCOPED_TRACE(Describe(log[k], error));
            MemoryStore store;
            FakeForm form;
            SettingsRegistry registry = loadedStore(store, form);
            form.state = window;
            ASSERT_EQ(store.CallCount(), start);
            store.SetCallLogging(true);
            store.SetFaultHook(
                [&](const StoreCallInfo& c) { return c.sequence == log[k].sequence ? error : kSuccess; });
            std::optional<std::string> message;
            try {
                ApplySettings(form, registry);
            } catch (const ERegistryException& e) {
                message = e.what();
            }
            store.SetFaultHook(nullptr);
            const StoreImage after = testing::ImageOf(store);

            EXPECT_EQ(form.state, window) << "the window must keep the user's state";
            EXPECT_EQ(form.caption, "") << "the window must keep its caption";
            EXPECT_EQ(testing::ChangesOutsideSettings(before, after), std::vector<std::string>{});
            const auto stop = ExpectedStop(log, k, window);
            if (!stop) {
                EXPECT_EQ(message, std::nullopt);
                const std::set<std::size_t> served = Served(log[k]);
                for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
                    if (served.contains(i)) continue;
                    const auto p = FoldAscii(FullPath(kCatalogue[i].key));
                    const auto n = FoldAscii(kCatalogue[i].value);
                    EXPECT_EQ(testing::Find(after, p, n), testing::Find(applied, p, n))
                        << kCatalogue[i].value;
                }
                continue;
            }
            const std::string name =
                log[k].call == StoreCall::SetValue ? log[k].name : std::string(kCatalogue[*stop].value);
            EXPECT_EQ(message, "Failed to set data for '" + name + "'");
            EXPECT_EQ(testing::SettingsTouchedFrom(*stop + 1, before, after), std::vector<std::string>{});
            const auto failedRun = RunOpenedBy(log, k);
            for (std::size_t i = 0; i < *stop; ++i) {
                const auto p = FoldAscii(FullPath(kCatalogue[i].key));
                const auto n = FoldAscii(kCatalogue[i].value);
                // Cleared settings of a run whose key failed to open were skipped, not deleted.
                const StoreImage& expected = failedRun == RunOf(i) ? before : applied;
                EXPECT_EQ(testing::Find(after, p, n), testing::Find(expected, p, n)) << kCatalogue[i].value;
            }
            for (const StoreCallInfo& c : store.CallLog()) {
                const bool changes = c.call == StoreCall::SetValue || c.call == StoreCall::DeleteValue ||
                                     c.call == StoreCall::DeleteKey || c.call == StoreCall::CreateKey;
                EXPECT_FALSE(c.sequence > log[k].sequence && changes)
                    << "a change after the failure: " << c.path << " [" << c.name << "]";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ApplyFaultSweep,
    ::testing::Values(ApplyCase{"EverySettingOn", Window([](std::size_t) { return true; })},
                      ApplyCase{"EverySettingOff", Window([](std::size_t) { return false; })},
                      ApplyCase{"EveryOtherSettingOn", Window([](std::size_t i) { return i % 2 == 0; })},
                      ApplyCase{"EveryOtherSettingOff", Window([](std::size_t i) { return i % 2 == 1; })}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
