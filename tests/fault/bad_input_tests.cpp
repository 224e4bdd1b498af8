// What an administrator's machine and a careless paste can hand the engine: texts the key filters never
// let through, values of the wrong type, huge lists, a machine key that refuses writing. Each gives the
// documented behaviour, keeps the window as it was and loses nothing the window did not change.

#include <gtest/gtest.h>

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
using testing::FullPath;

const Setting& SettingOf(std::string_view value) {
    return kCatalogue[*testing::PositionOfValue(value)];
}

SettingsRegistry Load(FakeForm& form, MemoryStore& store) {
    std::string letters;
    return LoadSettings(form, store, "Admin", letters);
}

FormState Reloaded(MemoryStore& store, const FormState& window) {
    FakeForm form;
    form.state = window;
    Load(form, store);
    return form.state;
}

struct PasteCase {
    const char* name;
    const char* text;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

class PastedDriveLetters : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PastedDriveLetters, StopTheWriteAtNoDrivesWithTheRangeError) {
    MemoryStore store;
    store.PutValue(FullPath(KeyId::ExplorerPolicyKey), "NoDrives", kRegDword, DwordData(5));
    store.PutValue(FullPath(KeyId::ExplorerPolicyKey), "NoFind", kRegDword, DwordData(1));
    FakeForm form;
    SettingsRegistry registry = Load(form, store);
    const testing::StoreImage before = testing::ImageOf(store);
    form.Set(SettingOf("NoClose"));
    form.Clear(SettingOf("NoFind"));
    form.Text(Box::DriveLetters) = GetParam().text;
    const FormState window = form.state;
    const std::string caption = form.caption;

    try {
        ApplySettings(form, registry);
        ADD_FAILURE() << "the write went through";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
    EXPECT_EQ(form.state, window);
    EXPECT_EQ(form.caption, caption);
    const testing::StoreImage after = testing::ImageOf(store);
    EXPECT_EQ(testing::SettingsTouchedFrom(*testing::PositionOfValue("NoDrives"), before, after),
              std::vector<std::string>{});
    EXPECT_TRUE(store.GetValue(FullPath(KeyId::ExplorerPolicyKey), "NoClose").has_value())
        << "written before it";
    EXPECT_EQ(store.GetValue(FullPath(KeyId::ExplorerPolicyKey), "NoDrives")->data, DwordData(5));
    EXPECT_TRUE(store.GetValue(FullPath(KeyId::ExplorerPolicyKey), "NoFind").has_value()) << "not reached";
}

INSTANTIATE_TEST_SUITE_P(Pastes, PastedDriveLetters,
                         ::testing::Values(PasteCase{"LowerCase", "ac"}, PasteCase{"Digit", "A1"},
                                           PasteCase{"Blank", "A C"}, PasteCase{"Tab", "A\tC"},
                                           PasteCase{"Cyrillic", "АБ"}, PasteCase{"CyrillicLookAlike", "АС"},
                                           PasteCase{"Long", "ABCDEFGHIJKLMNOPQRSTUVWXYZa"}),
                         [](const ::testing::TestParamInfo<PasteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BadInput, DigitBoxesStoreWhatWasPastedAndLoadItBack) {
    for (const std::string& text : {std::string("12ab"), std::string(" 400 "), std::string("четыреста"),
                                    std::string(100000, '7'), std::string(100000, 'x')}) {
        MemoryStore store;
        store.PutKey(FullPath(KeyId::DesktopKey));
        FakeForm form;
        SettingsRegistry registry = Load(form, store);
        form.Set(SettingOf("MenuShowDelay"));
        form.Set(SettingOf("WaitToKillServiceTimeout"));
        form.Text(Box::MenuDelay) = text;
        form.Text(Box::ServiceTimeout) = text + "0";
        const FormState window = form.state;
        ASSERT_NO_THROW(ApplySettings(form, registry));
        FakeForm reloaded;
        Load(reloaded, store);
        EXPECT_EQ(reloaded.state, ([&] {
                      FormState shown = window;
                      testing::Text(shown, Box::DriveLetters).clear();
                      return shown;
                  }()));
        EXPECT_EQ(reloaded.caption, "Для пользователя \"Admin\"");
    }
}

struct WrongTypeCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

void PrintTo(const WrongTypeCase& c, std::ostream* os) {
    *os << c.name;
}

class WrongType : public ::testing::TestWithParam<WrongTypeCase> {};

// Flags and the drive mask read only a REG_DWORD: anything else leaves the mark, and the drive-letter
// box, as the window had them, whichever way that was.
TEST_P(WrongType, LeavesEveryFlagAndTheDriveMaskAsTheWindowHadThem) {
    MemoryStore store;
    for (const Setting& s : kCatalogue)
        if (s.kind == Kind::Flag || s.kind == Kind::DriveMask)
            store.PutValue(FullPath(s.key), s.value, GetParam().type, GetParam().data);
    for (const bool marks : {false, true}) {
        FormState window;
        testing::SetAll(window, marks);
        testing::Text(window, Box::DriveLetters) = marks ? "Q" : "";
        FakeForm form;
        form.state = window;
        Load(form, store);
        for (const Setting& s : kCatalogue) {
            if (s.kind == Kind::Flag || s.kind == Kind::DriveMask) {
                EXPECT_EQ(form.IsChecked(s), marks) << s.value;
            }
        }
        EXPECT_EQ(form.Text(Box::DriveLetters), testing::Text(window, Box::DriveLetters));
        EXPECT_EQ(form.driveLetterWrites, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, WrongType,
    ::testing::Values(WrongTypeCase{"TextOne", kRegSz, SzData("1")},
                      WrongTypeCase{"ExpandText", kRegExpandSz, SzData("5")},
                      WrongTypeCase{"BinaryOne", kRegBinary, DwordData(1)},
                      WrongTypeCase{"Qword", kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}},
                      WrongTypeCase{"DwordOfEightBytes", kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}},
                      WrongTypeCase{"MultiText", kRegMultiSz, {0x31, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<WrongTypeCase>& info) { return std::string(info.param.name); });

TEST(BadInput, TenThousandAllowedProgramsLoadInOrderAndSurviveOk) {
    MemoryStore store;
    store.PutValue(FullPath(KeyId::ExplorerPolicyKey), "RestrictRun", kRegDword, DwordData(1));
    std::vector<std::string> expected;
    for (int i = 1; i <= 10000; ++i) {
        const bool text = i % 7 != 0;  // every seventh entry is a number, not a path
        const std::string path = "C:\\Программы\\p" + std::to_string(i) + ".exe";
        store.PutValue(FullPath(KeyId::RestrictRunKey), std::to_string(i), text ? kRegSz : kRegDword,
                       text ? SzData(path) : DwordData(i));
        if (text) expected.push_back(path);
    }
    FakeForm form;
    SettingsRegistry registry = Load(form, store);
    EXPECT_TRUE(form.IsChecked(SettingOf("RestrictRun")));
    ASSERT_EQ(form.state.programs, expected)
        << "entries that are not text are skipped, the rest kept in order";
    ASSERT_NO_THROW(ApplySettings(form, registry));
    EXPECT_EQ(store.Values(FullPath(KeyId::RestrictRunKey)).size(), expected.size());
    EXPECT_EQ(Reloaded(store, form.state).programs, expected);
}

// A file name may hold a UTF-16 surrogate without its partner, and so may a path stored by another
// tool: OK with nothing changed writes such texts back byte for byte.
TEST(BadInput, TextsWithALoneSurrogateSurviveOkUnchanged) {
    const std::vector<std::uint8_t> program{'C', 0, ':', 0, 0x00, 0xD8, '.', 0, 'e', 0, 'x', 0, 'e', 0, 0, 0};
    const std::vector<std::uint8_t> delay{'4', 0, 0x10, 0xDC, 0, 0};
    MemoryStore store;
    store.PutValue(FullPath(KeyId::ExplorerPolicyKey), "RestrictRun", kRegDword, DwordData(1));
    store.PutValue(FullPath(KeyId::RestrictRunKey), "1", kRegSz, program);
    store.PutValue(FullPath(KeyId::DesktopKey), "MenuShowDelay", kRegSz, delay);
    FakeForm form;
    SettingsRegistry registry = Load(form, store);
    ASSERT_NO_THROW(ApplySettings(form, registry));
    EXPECT_EQ(store.GetValue(FullPath(KeyId::RestrictRunKey), "1")->data, program);
    EXPECT_EQ(store.GetValue(FullPath(KeyId::DesktopKey), "MenuShowDelay")->data, delay);
}

TEST(BadInput, AMachineKeyThatRefusesWritingStopsOnlyItsOwnSetting) {
    for (const bool machineSettingOn : {false, true}) {
        MemoryStore store;
        store.PutValue(FullPath(KeyId::ControlKey), "WaitToKillServiceTimeout", kRegSz, SzData("20000"));
        store.DenyAccess(FullPath(KeyId::ControlKey));
        store.PutKey(FullPath(KeyId::WindowMetricsKey));
        FakeForm form;
        SettingsRegistry registry = Load(form, store);
        EXPECT_FALSE(form.IsChecked(SettingOf("WaitToKillServiceTimeout")))
            << "a key that cannot be opened reads as absent";
        for (const Setting& s : kCatalogue)
            if (s.list == List::User) form.Set(s);
        form.Text(Box::DriveLetters) = "AC";
        form.Set(SettingOf("WaitToKillServiceTimeout"), machineSettingOn);
        form.Text(Box::ServiceTimeout) = "1000";
        const FormState window = form.state;
        const std::string caption = form.caption;
        if (machineSettingOn) {
            try {
                ApplySettings(form, registry);
                ADD_FAILURE() << "the write went through";
            } catch (const ERegistryException& e) {
                EXPECT_STREQ(e.what(), "Failed to set data for 'WaitToKillServiceTimeout'");
            }
        } else {
            EXPECT_NO_THROW(ApplySettings(form, registry));
        }
        EXPECT_EQ(form.state, window);
        EXPECT_EQ(form.caption, caption);
        EXPECT_EQ(store.GetValue(FullPath(KeyId::ControlKey), "WaitToKillServiceTimeout")->data,
                  SzData("20000"));
        for (const Setting& s : kCatalogue) {
            if (s.list == List::User && s.kind == Kind::Flag) {
                EXPECT_TRUE(store.GetValue(FullPath(s.key), s.value).has_value() ||
                            s.key == KeyId::DesktopKey || s.key == KeyId::WindowMetricsKey)
                    << s.value << " is written before the machine key";
            }
        }
    }
}

}  // namespace
}  // namespace regtweak
