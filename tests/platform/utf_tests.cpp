#include <gtest/gtest.h>

#include "platform/text/utf.h"

namespace regtweak {
namespace {

using namespace std::literals;

struct Utf8Case {
    const char* label;
    std::string utf8;
    std::u16string utf16;
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, GivesTheUnitsWithReplacementForIllFormedInput) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decoding,
                         ::testing::Values(Utf8Case{"Empty", "", u""}, Utf8Case{"Ascii", "Abc", u"Abc"},
                                           Utf8Case{"Cyrillic", "Ключ", u"Ключ"},
                                           Utf8Case{"Astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
                                           Utf8Case{"EmbeddedZero", "a\0b"s, u"a\0b"s},
                                           Utf8Case{"LoneContinuation", "a\x80z", u"a\uFFFDz"},
                                           Utf8Case{"TruncatedAtEnd", "a\xD0", u"a\uFFFD"},
                                           Utf8Case{"TruncatedBeforeAscii", "\xE2\x82z", u"\uFFFDz"},
                                           Utf8Case{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                                           Utf8Case{"EncodedLoneSurrogate", "a\xED\xA0\x80z", u"a\xD800z"},
                                           Utf8Case{"TruncatedSurrogate", "\xED\xA0", u"\uFFFD"},
                                           Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80",
                                                    u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"InvalidLead", "\xFF", u"\uFFFD"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Utf16Encoding, PairsAndLoneSurrogatesComeBackUnchanged) {
    EXPECT_EQ(Utf16ToUtf8(u"Ключ \U0001F600"), "Ключ \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800z"), "a\xED\xA0\x80z");
    for (const std::u16string& text : {u"a\xD800z"s, u"\xDC00\xD800"s, u"end\xD83D"s, u"\xDFFFЯ\xDBFF"s}) {
        EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    }
}

TEST(RegistryBytes, EncodeWithOneTerminatorAndDecodeUpToTheFirstZero) {
    EXPECT_EQ(Utf8ToRegistryBytes(""), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(Utf8ToRegistryBytes("Я1"), (std::vector<std::uint8_t>{0x2F, 0x04, '1', 0, 0, 0}));
    const std::vector<std::uint8_t> bytes{'a', 0, 0x2F, 0x04, 0, 0, 'z', 0};
    EXPECT_EQ(RegistryBytesToUtf8(bytes), "aЯ");
    EXPECT_EQ(RegistryBytesToUtf8(std::vector<std::uint8_t>{'a', 0, 'b'}), "a");  // odd byte dropped
    EXPECT_EQ(RegistryBytesToUtf8({}), "");
    EXPECT_EQ(RegistryBytesToUtf8(Utf8ToRegistryBytes("Для \U0001F600")), "Для \U0001F600");
}

// A file in UTF-8 is checked before it is read: the first byte of the first ill-formed sequence, where a
// converter would have put U+FFFD (itself well formed) in its place.
TEST(Utf8Check, FindsTheFirstIllFormedSequence) {
    EXPECT_EQ(FirstInvalidUtf8(""), std::nullopt);
    EXPECT_EQ(FirstInvalidUtf8("Блокнот \xEF\xBF\xBD \U0001F600"), std::nullopt);
    EXPECT_EQ(FirstInvalidUtf8("ab\xC1\xEB"), 2u);        // Windows-1251 "Бл"
    EXPECT_EQ(FirstInvalidUtf8("\xD0\x91\xD0"), 2u);      // a sequence cut short at the end
    EXPECT_EQ(FirstInvalidUtf8("a\xC0\xAF"), 1u);         // an overlong "/"
    EXPECT_EQ(FirstInvalidUtf8("ok\xED\xA0\x80"), 2u);    // a surrogate's three-byte form
    EXPECT_EQ(FirstInvalidUtf8("\xF4\x90\x80\x80"), 0u);  // above U+10FFFF
}

}  // namespace
}  // namespace regtweak
