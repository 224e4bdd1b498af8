#include <gtest/gtest.h>

#include "platform/text/ascii_text.h"

namespace regtweak {
namespace {

struct AsciiCase {
    const char* label;
    std::string_view a;
    std::string_view b;
    bool equal;
};

class AsciiNoCase : public ::testing::TestWithParam<AsciiCase> {};

// The characters next to the letters ('@' before A, '[' after Z, '`' before a, '{' after z) sit 32 apart
// as the letters do, so a fold that is one off either end takes them for each other.
TEST_P(AsciiNoCase, FoldsTheAsciiLettersAndNothingElse) {
    const AsciiCase& c = GetParam();
    EXPECT_EQ(EqualAsciiNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualAsciiNoCase(c.b, c.a), c.equal);
    const std::wstring wideA(c.a.begin(), c.a.end());
    const std::wstring wideB(c.b.begin(), c.b.end());
    EXPECT_EQ(EqualAsciiNoCase(wideA, wideB), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsciiNoCase,
                         ::testing::Values(AsciiCase{"Empty", "", "", true},
                                           AsciiCase{"MixedCase", "S-1-5-21-x", "s-1-5-21-X", true},
                                           AsciiCase{"WholeAlphabet", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                                     "abcdefghijklmnopqrstuvwxyz", true},
                                           AsciiCase{"AtAndBacktick", "@", "`", false},
                                           AsciiCase{"BracketAndBrace", "[", "{", false},
                                           AsciiCase{"LengthsDiffer", "policy", "policy:", false},
                                           AsciiCase{"CyrillicKeptAsIs", "Ключ", "ключ", false},
                                           AsciiCase{"SameCyrillic", "Ключ", "Ключ", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AsciiPrefix, MatchesAPrefixWithoutCaseOnly) {
    EXPECT_TRUE(StartsWithAsciiNoCase("POLICY:all", "policy:"));
    EXPECT_TRUE(StartsWithAsciiNoCase("user", ""));
    EXPECT_FALSE(StartsWithAsciiNoCase("use", "user"));
    EXPECT_FALSE(StartsWithAsciiNoCase("xpolicy:", "policy:"));
}

}  // namespace
}  // namespace regtweak
