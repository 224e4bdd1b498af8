// The registry policy file: what reading makes of the bytes, that writing an unchanged file gives every
// byte back, that a change re-encodes only the changed entry, and where each kind of damage is caught.

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/policy_bytes.h"

namespace regtweak::testing {
namespace {

using namespace std::literals;

constexpr std::uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7, kQword = 11;

// A file as other tools leave it: several keys, every special form, a Cyrillic name, a lone surrogate,
// empty and binary data.
Bytes MixedFile() {
    return PolFile({
        {u"Software\\Policies\\Vendor\\App", u"Enabled", kDword, Dword(1)},
        {u"Software\\Policies\\Vendor\\App", u"Path", kExpandSz, Sz(u"%ProgramFiles%\\App")},
        {u"Software\\Policies\\Vendor\\App", u"**del.Old", kSz, Marker()},
        {u"Software\\Policies\\Vendor\\List", u"**delvals.", kSz, Marker()},
        {u"Software\\Policies\\Vendor\\List", u"1", kSz, Sz(u"первый")},
        {u"Software\\Policies\\Vendor\\Ключ", u"Имя", kMultiSz, Sz(u"a\0b\0"sv)},
        {u"Software\\Policies\\Vendor", u"**DeleteValues", kSz, Sz(u"A;B")},
        {u"Software\\Policies\\Vendor", u"**DeleteKeys ", kSz, Sz(u"Gone")},
        {u"Software\\Policies\\Vendor", u"**SecureKey", kDword, Dword(1)},
        {u"Software\\Policies\\Vendor", u"**soft.Soft", kDword, Dword(7)},
        {u"Software\\Policies\\Vendor", u"Odd\xD800name", kBinary, Bytes{1, 2, 3}},
        {u"Software\\Policies\\Vendor", u"", 0, Bytes{}},
        {u"Software\\Policies\\Vendor", u"Big", kQword, Bytes(8, 0xFF)},
    });
}

TEST(PolicyFile, AMissingFileIsAnEmptyPolicy) {
    const PolicyDocument doc = ReadPolicy({});
    EXPECT_TRUE(doc.entries.empty());
    EXPECT_EQ(WritePolicy(doc), PolHeader());
}

TEST(PolicyFile, ReadingGivesEachFieldAndWhereTheEntryStood) {
    const Bytes bytes = MixedFile();
    const PolicyDocument doc = ReadPolicy(bytes);
    ASSERT_EQ(doc.entries.size(), 13u);
    const PolicyEntry& first = doc.entries[0];
    EXPECT_EQ(first.key, "Software\\Policies\\Vendor\\App");
    EXPECT_EQ(first.value, "Enabled");
    EXPECT_EQ(first.type, kDword);
    EXPECT_EQ(first.data, Dword(1));
    const Bytes firstBytes = Encoded({u"Software\\Policies\\Vendor\\App", u"Enabled", kDword, Dword(1)});
    EXPECT_EQ(first.source, (ByteRange{8, 8 + firstBytes.size()}));
    EXPECT_EQ(doc.entries[5].key, "Software\\Policies\\Vendor\\Ключ");
    EXPECT_EQ(doc.entries[5].value, "Имя");
    EXPECT_EQ(doc.entries[5].data, Sz(u"a\0b\0"sv));
    EXPECT_EQ(doc.entries[10].value, "Odd\xED\xA0\x80name");  // the lone surrogate passes through
    EXPECT_EQ(doc.entries[11].value, "");
    EXPECT_TRUE(doc.entries[11].data.empty());
    EXPECT_EQ(doc.entries.back().source->end, bytes.size());
    for (std::size_t i = 1; i < doc.entries.size(); ++i)
        EXPECT_EQ(doc.entries[i].source->begin, doc.entries[i - 1].source->end) << i;
}

struct RoundTripCase {
    const char* name;
    Bytes bytes;
};

class PolicyRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PolicyRoundTrip, AnUnchangedFileWritesBackByteForByte) {
    const Bytes& bytes = GetParam().bytes;
    EXPECT_EQ(WritePolicy(ReadPolicy(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PolicyRoundTrip,
    ::testing::Values(RoundTripCase{"HeaderAlone", PolHeader()}, RoundTripCase{"Mixed", MixedFile()},
                      // Fields a writer may leave odd without breaking the file: an unknown type, data
                      // longer than the type says, a name with characters the format does not list.
                      RoundTripCase{"Unusual", PolFile({{u"A;B", u"[x]", 0x1234, Bytes{9}},
                                                        {u"", u"NoKey", kDword, Bytes{1, 2, 3, 4, 5, 6}}})}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(PolicyFile, AChangedEntryIsEncodedAnewAndTheOthersAreCopied) {
    const PolEntry a{u"Software\\Policies\\A", u"One", kDword, Dword(1)};
    const PolEntry b{u"Software\\Policies\\B", u"Two", kSz, Sz(u"old")};
    const PolEntry c{u"Software\\Policies\\C", u"Three", kDword, Dword(3)};
    // Bytes the reader would not write itself prove the copy is of the bytes: text of an odd size, which
    // Windows hands to RegSetValueEx as it stands.
    const PolEntry d{u"software\\policies\\d", u"Four", kSz, Bytes{'x', 0, 0}};
    PolicyDocument doc = ReadPolicy(PolFile({a, b, c, d}));
    doc.entries[1].data = Sz(u"new, longer");
    doc.entries[1].source.reset();
    doc.entries.erase(doc.entries.begin() + 2);
    PolicyEntry added;
    added.key = "Software\\Policies\\E";
    added.value = "Пятый";
    added.type = kSz;
    added.data = Sz(u"пять");
    doc.entries.push_back(added);
    const PolEntry changedB{u"Software\\Policies\\B", u"Two", kSz, Sz(u"new, longer")};
    const PolEntry e{u"Software\\Policies\\E", u"Пятый", kSz, Sz(u"пять")};
    EXPECT_EQ(WritePolicy(doc), Joined({PolHeader(), Encoded(a), Encoded(changedB), Encoded(d), Encoded(e)}));
}

struct DamageCase {
    const char* name;
    Bytes bytes;
    std::size_t offset;
    PolicyProblem problem;
};

class PolicyDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PolicyDamage, IsRefusedWithTheOffsetWhereReadingStopped) {
    try {
        ReadPolicy(GetParam().bytes);
        FAIL() << "read without an error";
    } catch (const PolicyReadError& e) {
        EXPECT_EQ(e.offset, GetParam().offset);
        EXPECT_EQ(e.problem, GetParam().problem);
    }
}

// One well-formed entry "[K;V;REG_SZ;4;"x"]" lies at 8..42: "[" 8, "K\0" 10, ";" 14, "V\0" 16, ";" 20,
// type 22, ";" 26, size 28, ";" 32, data 34..38, "]" 38..40. The cases cut or spoil it at one place.
Bytes Good() {
    return PolFile({{u"K", u"V", kSz, Sz(u"x")}});
}
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}
Bytes Patched(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> with) {
    for (const std::uint8_t b : with) bytes[at++] = b;
    return bytes;
}
Bytes Appended(Bytes bytes, std::initializer_list<std::uint8_t> tail) {
    bytes.insert(bytes.end(), tail);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PolicyDamage,
    ::testing::Values(
        DamageCase{"NotPReg", Patched(Good(), 0, {'P', 'r', 'e', 'g'}), 0, PolicyProblem::WrongSignature},
        DamageCase{"ATextFile", Bytes{'[', 'G', 'e', 'n', 'e', 'r', 'a', 'l', ']'}, 0,
                   PolicyProblem::WrongSignature},
        DamageCase{"VersionTwo", Patched(Good(), 4, {2}), 4, PolicyProblem::WrongVersion},
        DamageCase{"VersionBigEndian", Patched(Good(), 4, {0, 0, 0, 1}), 4, PolicyProblem::WrongVersion},
        DamageCase{"SignatureCutShort", Bytes{'P', 'R', 'e'}, 3, PolicyProblem::Truncated},
        DamageCase{"VersionCutShort", Cut(Good(), 6), 6, PolicyProblem::Truncated},
        DamageCase{"NoBracket", Patched(Good(), 8, {'(', 0}), 8, PolicyProblem::NoEntryStart},
        DamageCase{"HalfABracket", Cut(Good(), 9), 8, PolicyProblem::Truncated},
        DamageCase{"EndsInsideTheKey", Cut(Good(), 12), 12, PolicyProblem::Truncated},
        DamageCase{"OddByteInsideTheKey", Cut(Good(), 11), 10, PolicyProblem::OddStringLength},
        DamageCase{"OddByteInsideTheValue", Cut(Good(), 19), 18, PolicyProblem::OddStringLength},
        DamageCase{"ColonForSemicolon", Patched(Good(), 14, {':', 0}), 14, PolicyProblem::MissingDelimiter},
        DamageCase{"NoSemicolonAfterType", Patched(Good(), 26, {'!', 0}), 26,
                   PolicyProblem::MissingDelimiter},
        DamageCase{"EndsInsideTheType", Cut(Good(), 24), 22, PolicyProblem::Truncated},
        DamageCase{"SizePastTheEnd", Patched(Good(), 28, {7}), 28, PolicyProblem::SizePastEnd},
        DamageCase{"SizeOfFourGigabytes", Patched(Good(), 28, {0xFF, 0xFF, 0xFF, 0xFF}), 28,
                   PolicyProblem::SizePastEnd},
        DamageCase{"DataNotClosed", Patched(Good(), 38, {'[', 0}), 38, PolicyProblem::Unterminated},
        DamageCase{"EndsBeforeTheClose", Cut(Good(), 38), 38, PolicyProblem::Truncated},
        DamageCase{"StrayByteAfterTheLastEntry", Appended(Good(), {0}), 40, PolicyProblem::Truncated},
        DamageCase{"TheSecondEntryBroken", Appended(Good(), {'[', 0, 'K', 0}), 44, PolicyProblem::Truncated}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(PolicyFile, TheRefusalNamesTheProblemInRussianWithTheOffset) {
    const PolicyReadError error(38, PolicyProblem::Unterminated);
    EXPECT_STREQ(error.what(), "запись не закрыта символом «]» (байт 38)");
}

}  // namespace
}  // namespace regtweak::testing
