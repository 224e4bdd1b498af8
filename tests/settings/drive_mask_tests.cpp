#include "settings/drive_mask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fake_form.h"
#include "platform/errors.h"

namespace regtweak {
namespace {

using testing::FakeForm;

constexpr std::string_view kAllLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kAllLettersFound = "ZYXWVUTSRQPONMLKJIHGFEDCBA";

struct MaskCase {
    std::string_view name;
    std::int32_t mask;
    std::string_view shown;  // the box, sorted
    std::string_view found;  // DriveLetters, highest bit first
};

class DecodeMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(DecodeMask, ShowsSortedLettersOnceAndKeepsFoundOrder) {
    FakeForm form;
    form.Text(Box::DriveLetters) = "typed before a reload";
    std::string found;
    DecodeDriveMask(GetParam().mask, found, form);
    EXPECT_EQ(form.Text(Box::DriveLetters), GetParam().shown);
    EXPECT_EQ(found, GetParam().found);
    EXPECT_EQ(form.driveLetterWrites, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, DecodeMask,
    ::testing::Values(MaskCase{"Zero", 0, "", ""}, MaskCase{"A", 1, "A", "A"}, MaskCase{"C", 4, "C", "C"},
                      MaskCase{"AC", 5, "AC", "CA"}, MaskCase{"Z", 33'554'432, "Z", "Z"},
                      MaskCase{"AZ", 33'554'433, "AZ", "ZA"},
                      MaskCase{"AllLetters", 67'108'863, kAllLetters, kAllLettersFound},
                      // Bits 26 to 31 name no drive; the letters below them still count.
                      MaskCase{"Bit26Alone", 67'108'864, "", ""}, MaskCase{"Bit26AndA", 67'108'865, "A", "A"},
                      MaskCase{"MinusOne", -1, kAllLetters, kAllLettersFound},
                      MaskCase{"Int32Max", 2'147'483'647, kAllLetters, kAllLettersFound},
                      MaskCase{"Int32Min", INT32_MIN, "", ""},
                      MaskCase{"NegativeWithBD", static_cast<std::int32_t>(0x8000000Au), "BD", "DB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeMask, AppendsToWhatTheCallerLeft) {
    FakeForm form;
    std::string found = "Q";
    DecodeDriveMask(5, found, form);
    EXPECT_EQ(found, "QCA");
    EXPECT_EQ(form.Text(Box::DriveLetters), "ACQ");
}

TEST(ShowDriveLetters, SortsACopyByByte) {
    FakeForm form;
    const std::string letters = "CBA";
    ShowDriveLetters(letters, form);
    EXPECT_EQ(form.Text(Box::DriveLetters), "ABC");
    EXPECT_EQ(letters, "CBA");
    ShowDriveLetters("", form);
    EXPECT_EQ(form.Text(Box::DriveLetters), "");
    ShowDriveLetters("Q", form);
    EXPECT_EQ(form.Text(Box::DriveLetters), "Q");
}

struct EncodeCase {
    std::string_view name;
    std::string_view text;
    std::int32_t mask;
};

class EncodeMask : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeMask, GivesTheMaskOfTheDistinctLetters) {
    EXPECT_EQ(EncodeDriveMask(GetParam().text), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Texts, EncodeMask,
                         ::testing::Values(EncodeCase{"Empty", "", 0}, EncodeCase{"A", "A", 1},
                                           EncodeCase{"CA", "CA", 5}, EncodeCase{"AC", "AC", 5},
                                           EncodeCase{"RepeatedLetter", "AA", 1},
                                           EncodeCase{"Z", "Z", 33'554'432},
                                           EncodeCase{"AllLetters", kAllLetters, 67'108'863}),
                         [](const auto& info) { return std::string(info.param.name); });

class EncodeRejects : public ::testing::TestWithParam<std::string_view> {};

TEST_P(EncodeRejects, NonCapitalLetterRaisesRangeError) {
    try {
        EncodeDriveMask(GetParam());
        FAIL() << "no range error for \"" << GetParam() << '"';
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
}

// '@' and '[' sit right next to 'A' and 'Z'; Cyrillic arrives as bytes 0xD0/0xD1 and above.
INSTANTIATE_TEST_SUITE_P(Texts, EncodeRejects,
                         ::testing::Values("a", "1", " ", "@", "[", "AB1", "Д", "AД",
                                           std::string_view("A\0B", 3)));

TEST(DriveMask, EveryLetterMaskSurvivesARoundTrip) {
    for (std::int32_t mask = 0; mask < (1 << kDriveLetterCount); mask += 12'345) {
        FakeForm form;
        std::string found;
        DecodeDriveMask(mask, found, form);
        ASSERT_EQ(EncodeDriveMask(form.Text(Box::DriveLetters)), mask);
        ASSERT_EQ(EncodeDriveMask(found), mask);
    }
    EXPECT_EQ(EncodeDriveMask(kAllLetters), (1 << kDriveLetterCount) - 1);
}

TEST(DriveMask, PowersAreTheBitsOfTheLetters) {
    EXPECT_EQ(DrivePowers[0], 1);
    EXPECT_EQ(DrivePowers[25], 33'554'432);
    for (int i = 1; i < kDriveLetterCount; ++i) EXPECT_EQ(DrivePowers[i], 2 * DrivePowers[i - 1]) << i;
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(-5), 1);
    EXPECT_EQ(PowerOfTwo(31), INT32_MIN);
}

}  // namespace
}  // namespace regtweak
