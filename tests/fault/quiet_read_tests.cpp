// The loader reads integers without exceptions; what it sees must be exactly what ReadDword returns or
// refuses, value by value, or a quiet read would load a mark that the throwing one would not.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/memory_store.h"
#include "platform/registry/settings_registry.h"

namespace regtweak {
namespace {

struct QuietCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::optional<std::int32_t> value;  // nullopt: ReadDword throws
    const char* message;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

class QuietRead : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietRead, AnswersWhatReadDwordReturnsAndNothingWhereItThrows) {
    const QuietCase& c = GetParam();
    MemoryStore store;
    store.PutKey("HKCU\\K");
    if (c.type != kRegNone) store.PutValue("HKCU\\K", "V", c.type, c.data);
    SettingsRegistry reg(store);
    ASSERT_TRUE(reg.OpenPath("\\K", false));
    EXPECT_EQ(reg.TryReadDword("V"), c.value);
    if (c.value) {
        EXPECT_EQ(reg.ReadDword("V"), *c.value);
        return;
    }
    try {
        reg.ReadDword("V");
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, QuietRead,
    ::testing::Values(
        QuietCase{"One", kRegDword, DwordData(1), 1, ""},
        QuietCase{"AllBits", kRegDword, DwordData(0xFFFFFFFF), -1, ""},
        QuietCase{"ShortDword", kRegDword, {7}, 7, ""},
        QuietCase{"Missing", kRegNone, {}, std::nullopt, "Failed to get data for 'V'"},
        QuietCase{"LongText", kRegSz, SzData("12345"), std::nullopt, "Failed to get data for 'V'"},
        QuietCase{"TextThatFits", kRegSz, SzData("1"), std::nullopt, "Invalid data type for 'V'"},
        QuietCase{"Qword", kRegQword, std::vector<std::uint8_t>(8, 1), std::nullopt,
                  "Failed to get data for 'V'"},
        QuietCase{"BinaryOfFour", kRegBinary, DwordData(1), std::nullopt, "Invalid data type for 'V'"}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

TEST(QuietRead, NoCurrentKeyAnswersNothing) {
    MemoryStore store;
    SettingsRegistry reg(store);
    EXPECT_EQ(reg.TryReadDword("V"), std::nullopt);
    EXPECT_THROW(reg.ReadDword("V"), ERegistryException);
}

}  // namespace
}  // namespace regtweak
