// The behaviour every store must share, seen through the registry access object and, where the raw
// calls themselves matter, through the store. Runs once per store of this build.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>

#include "platform/registry/settings_registry.h"
#include "platform/text/utf.h"
#include "store_under_test.h"

namespace regtweak::test {
namespace {

using namespace std::literals;
using Bytes = std::vector<std::uint8_t>;

Bytes Utf16Bytes(std::u16string_view units) {
    Bytes bytes;
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

Bytes Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

struct RawValue {
    std::uint32_t type;
    Bytes data;
    bool operator==(const RawValue&) const = default;
};

// The registry-facing message of a call, or "" when it raised nothing.
template <typename Call>
std::string MessageOf(Call&& call) {
    try {
        call();
    } catch (const ERegistryException& e) {
        return e.what();
    }
    return "";
}

class StoreContract : public ::testing::TestWithParam<StoreFactory> {
protected:
    void SetUp() override { under_ = GetParam().make(); }
    void TearDown() override { under_.reset(); }

    RegistryStore& Store() { return under_->Store(); }
    KeyHandle Hkcu() { return Store().Root(PredefinedRoot::CurrentUser); }

    // Fixture writes go through the raw store so they take the same road on every store.
    void Put(std::string_view path, std::string_view name, std::uint32_t type, const Bytes& data,
             PredefinedRoot root = PredefinedRoot::CurrentUser) {
        KeyHandle key = kNoKey;
        ASSERT_EQ(Store().CreateKey(Store().Root(root), path, key), kSuccess) << path;
        ASSERT_EQ(Store().SetValue(key, name, type, data.data(), static_cast<std::uint32_t>(data.size())),
                  kSuccess);
        Store().CloseKey(key);
    }
    void MakeKey(std::string_view path) {
        KeyHandle key = kNoKey;
        ASSERT_EQ(Store().CreateKey(Hkcu(), path, key), kSuccess) << path;
        Store().CloseKey(key);
    }
    std::optional<RawValue> Get(std::string_view path, std::string_view name,
                                PredefinedRoot root = PredefinedRoot::CurrentUser) {
        KeyHandle key = kNoKey;
        if (Store().OpenKey(Store().Root(root), path, key) != kSuccess) return std::nullopt;
        RawValue value{};
        std::uint32_t size = 0;
        std::optional<RawValue> result;
        if (Store().QueryValue(key, name, &value.type, nullptr, &size) == kSuccess) {
            value.data.resize(size);
            if (Store().QueryValue(key, name, &value.type, value.data.data(), &size) == kSuccess)
                result = value;
        }
        Store().CloseKey(key);
        return result;
    }
    bool Exists(std::string_view path) {
        KeyHandle key = kNoKey;
        if (Store().OpenKey(Hkcu(), path, key) != kSuccess) return false;
        Store().CloseKey(key);
        return true;
    }

    std::unique_ptr<StoreUnderTest> under_;
};

// ---- The registry access object -------------------------------------------------------------------

TEST_P(StoreContract, SelectingTheSameRootKeepsTheKeyAndAnotherRootDropsIt) {
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\RootTest", true));
    reg.SelectRoot(PredefinedRoot::CurrentUser);
    EXPECT_TRUE(reg.HasCurrentKey());
    EXPECT_EQ(reg.CurrentPath(), "Software\\RootTest");
    reg.WriteDword("Kept", 1);
    EXPECT_EQ(Get("Software\\RootTest", "Kept"), (RawValue{kRegDword, Le32(1)}));

    reg.SelectRoot(PredefinedRoot::LocalMachine);
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_EQ(reg.CurrentPath(), "");
    ASSERT_TRUE(reg.OpenPath("\\Software\\RootTest", true));
    reg.WriteDword("Machine", 2);
    EXPECT_TRUE(Get("Software\\RootTest", "Machine", PredefinedRoot::LocalMachine).has_value());
    EXPECT_FALSE(Get("Software\\RootTest", "Machine").has_value());
}

TEST_P(StoreContract, FailedOpenLeavesTheEarlierKeyCurrent) {
    Put("Software\\Earlier", "OnlyHere", kRegDword, Le32(42));
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Earlier", false));
    EXPECT_FALSE(reg.OpenPath("\\Software\\Missing", false));
    EXPECT_FALSE(Exists("Software\\Missing"));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Earlier");
    EXPECT_EQ(reg.ReadDword("OnlyHere"), 42);
    reg.WriteDword("Written", 7);
    EXPECT_EQ(Get("Software\\Earlier", "Written"), (RawValue{kRegDword, Le32(7)}));
}

TEST_P(StoreContract, WithNoCurrentKeyReadsAreEmptyOrRaiseAndWritesRaise) {
    Put("Software\\Elsewhere", "V", kRegDword, Le32(1));
    SettingsRegistry reg(Store());
    ASSERT_FALSE(reg.OpenPath("\\Software\\Missing", false));
    ASSERT_FALSE(reg.HasCurrentKey());
    EXPECT_EQ(MessageOf([&] { reg.ReadDword("V"); }), "Failed to get data for 'V'");
    EXPECT_EQ(reg.ReadText("V"), "");
    EXPECT_FALSE(reg.HasValue("V"));
    EXPECT_FALSE(reg.RemoveValue("V"));
    std::vector<std::string> names{"stale"};
    reg.ListValueNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(MessageOf([&] { reg.WriteDword("V", 1); }), "Failed to set data for 'V'");
    EXPECT_EQ(MessageOf([&] { reg.WriteText("Имя", "x"); }), "Failed to set data for 'Имя'");
    // An absolute path still works from here.
    EXPECT_TRUE(reg.OpenPath("\\Software\\Elsewhere", false));
    EXPECT_EQ(reg.ReadDword("V"), 1);
}

TEST_P(StoreContract, CreatingOpensAnExistingKeyUnchangedAndMakesEveryMissingLevel) {
    Put("Software\\Existing", "Keep", kRegSz, Utf8ToRegistryBytes("same"));
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Existing", true));
    EXPECT_EQ(reg.ReadText("Keep"), "same");

    ASSERT_TRUE(reg.OpenPath("\\Software\\New\\Level2\\Level3", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\New\\Level2\\Level3");
    EXPECT_TRUE(Exists("Software\\New\\Level2\\Level3"));
    EXPECT_FALSE(reg.OpenPath("\\Software\\Other\\Deep", false));
    EXPECT_FALSE(Exists("Software\\Other"));
}

TEST_P(StoreContract, RelativePathsResolveBelowTheCurrentKey) {
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Base", true));
    ASSERT_TRUE(reg.OpenPath("Child\\Grandchild", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Base\\Child\\Grandchild");
    EXPECT_TRUE(Exists("Software\\Base\\Child\\Grandchild"));
    reg.CloseCurrent();
    // Without a current key a relative path starts at the root.
    ASSERT_TRUE(reg.OpenPath("Software\\Base", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Base");
}

TEST_P(StoreContract, ValuesWrittenReadBackExactly) {
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\RoundTrip", true));
    for (const std::int32_t value : {0, 1, -1, INT_MIN, INT_MAX}) {
        reg.WriteDword("Number", value);
        EXPECT_EQ(reg.ReadDword("Number"), value);
    }
    EXPECT_EQ(Get("Software\\RoundTrip", "Number"), (RawValue{kRegDword, Le32(0x7FFFFFFF)}));

    const std::string large(std::size_t{100} * 1024, 'x');
    for (const std::string& text : {std::string("plain"), std::string("Для пользователя"),
                                    std::string("C:\\Program Files\\a.exe"), large}) {
        reg.WriteText("Параметр", text);
        EXPECT_EQ(reg.ReadText("Параметр"), text);
    }
    // Stored as Windows stores a string: UTF-16LE with one terminating zero unit.
    reg.WriteText("Кириллица", "Ключ");
    EXPECT_EQ(Get("Software\\RoundTrip", "Кириллица"), (RawValue{kRegSz, Utf16Bytes(u"Ключ\0"sv)}));
}

TEST_P(StoreContract, EmptyTextIsAPresentValueOfOneZeroUnit) {
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Empty", true));
    reg.WriteText("Blank", "");
    EXPECT_EQ(Get("Software\\Empty", "Blank"), (RawValue{kRegSz, Bytes{0, 0}}));
    EXPECT_EQ(reg.ReadText("Blank"), "");
    EXPECT_TRUE(reg.HasValue("Blank"));
}

TEST_P(StoreContract, WritingADwordReplacesAStringOfTheSameName) {
    Put("Software\\Replace", "Mixed", kRegSz, Utf8ToRegistryBytes("text"));
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Replace", false));
    reg.WriteDword("MIXED", 5);
    EXPECT_EQ(Get("Software\\Replace", "Mixed"), (RawValue{kRegDword, Le32(5)}));
}

struct ReadCase {
    std::string label;
    std::uint32_t type;
    Bytes data;
    std::string text;   // what ReadText answers, or the start of its message when it raises
    std::string dword;  // what ReadDword answers as a number, or its message
};

// What each kind of stored data reads as, through both reads. "!" marks a raised message.
std::vector<ReadCase> ReadCases() {
    const std::string badType = "!Invalid data type for 'V'";
    const std::string noData = "!Failed to get data for 'V'";
    return {
        {"dword", kRegDword, Le32(0xFFFFFFFE), badType, "-2"},
        {"sz with terminator", kRegSz, Utf8ToRegistryBytes("ab"), "ab", noData},  // 6 bytes do not fit
        {"sz without terminator", kRegSz, Utf16Bytes(u"abc"), "abc", noData},
        {"sz of four bytes", kRegSz, Utf16Bytes(u"a\0"sv), "a", badType},
        {"sz with a zero inside", kRegSz, Utf16Bytes(u"ab\0cd\0"sv), "ab", noData},
        {"sz of an odd size", kRegSz, Bytes{'a', 0, 'b', 0, 'c'}, "ab", noData},
        {"sz with no data", kRegSz, Bytes{}, "", "!Invalid data type for 'V'"},
        {"expand sz unexpanded", kRegExpandSz, Utf8ToRegistryBytes("%SystemRoot%\\x"), "%SystemRoot%\\x",
         noData},
        {"sz with a lone surrogate", kRegSz, Utf16Bytes(u"a\xD800z\0"sv), "a\xED\xA0\x80z", noData},
        {"binary of two bytes", kRegBinary, Bytes{1, 2}, badType, badType},
        {"binary with no data", kRegBinary, Bytes{}, "", badType},
        {"qword", kRegQword, Bytes(8, 1), badType, noData},
        {"multi sz", kRegMultiSz, Utf16Bytes(u"a\0b\0\0"sv), badType, noData},
    };
}

TEST_P(StoreContract, ReadsAnswerEachKindOfStoredData) {
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Kinds", true));
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.label);
        Put("Software\\Kinds", "V", c.type, c.data);
        std::string text;
        const std::string textMessage = MessageOf([&] { text = reg.ReadText("V"); });
        EXPECT_EQ(textMessage.empty() ? text : "!" + textMessage, c.text);
        std::int32_t number = 0;
        const std::string dwordMessage = MessageOf([&] { number = reg.ReadDword("V"); });
        EXPECT_EQ(dwordMessage.empty() ? std::to_string(number) : "!" + dwordMessage, c.dword);
        EXPECT_TRUE(reg.HasValue("v"));
    }
}

TEST_P(StoreContract, MissingValuesReadEmptyOrRaiseAndRemoveFalse) {
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Sparse", true));
    EXPECT_EQ(reg.ReadText("Absent"), "");
    EXPECT_EQ(MessageOf([&] { reg.ReadDword("Absent"); }), "Failed to get data for 'Absent'");
    EXPECT_FALSE(reg.HasValue("Absent"));
    EXPECT_FALSE(reg.RemoveValue("Absent"));
    reg.WriteDword("Present", 1);
    EXPECT_TRUE(reg.RemoveValue("present"));
    EXPECT_FALSE(reg.HasValue("Present"));
    EXPECT_FALSE(reg.RemoveValue("Present"));
}

TEST_P(StoreContract, RemoveKeyTreeTakesEverythingBelowAndKeepsTheCurrentKey) {
    for (const char* path : {"Software\\Tree\\A\\A1", "Software\\Tree\\A\\A2\\Deep\\Deeper",
                             "Software\\Tree\\B", "Software\\Tree\\Ключ\\Подключ"})
        Put(path, "V", kRegDword, Le32(1));
    Put("Software\\Tree", "Top", kRegSz, Utf8ToRegistryBytes("x"));
    Put("Software\\Keep", "K", kRegDword, Le32(9));
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Keep", false));

    EXPECT_TRUE(reg.RemoveKeyTree("\\Software\\Tree"));
    EXPECT_FALSE(Exists("Software\\Tree"));
    EXPECT_TRUE(Exists("Software"));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Keep");
    EXPECT_EQ(reg.ReadDword("K"), 9);
    reg.WriteDword("After", 1);
    EXPECT_TRUE(Get("Software\\Keep", "After").has_value());

    EXPECT_FALSE(reg.RemoveKeyTree("\\Software\\Tree"));
    MakeKey("Software\\Keep\\Sub\\Inner");
    EXPECT_TRUE(reg.RemoveKeyTree("Sub"));
    EXPECT_FALSE(Exists("Software\\Keep\\Sub"));
    EXPECT_EQ(reg.ReadDword("K"), 9);
}

TEST_P(StoreContract, ACurrentKeyDeletedUnderTheObjectRefusesWrites) {
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Doomed", true));
    reg.WriteDword("V", 1);
    ASSERT_EQ(Store().DeleteKey(Hkcu(), "Software\\Doomed"), kSuccess);
    EXPECT_EQ(MessageOf([&] { reg.WriteDword("V", 2); }), "Failed to set data for 'V'");
    EXPECT_EQ(MessageOf([&] { reg.WriteText("T", "x"); }), "Failed to set data for 'T'");
    EXPECT_EQ(MessageOf([&] { reg.ReadDword("V"); }), "Failed to get data for 'V'");
    EXPECT_EQ(reg.ReadText("V"), "");
    EXPECT_FALSE(reg.HasValue("V"));
    std::vector<std::string> names{"stale"};
    reg.ListValueNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(Exists("Software\\Doomed"));
}

TEST_P(StoreContract, ListValueNamesGivesTheStoredNamesAfterClearing) {
    // Insertion and sorted order agree, so every store lists them alike.
    for (const char* name : {"Alpha", "Beta", "Gamma", "Дельта"})
        Put("Software\\Listed", name, kRegDword, Le32(1));
    MakeKey("Software\\Listed\\Child");
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Listed", false));
    std::vector<std::string> names{"stale"};
    reg.ListValueNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Дельта"}));

    ASSERT_TRUE(reg.OpenPath("Child", false));
    reg.ListValueNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_P(StoreContract, MovingHandsTheCurrentKeyOver) {
    Put("Software\\Moved", "V", kRegDword, Le32(4));
    SettingsRegistry first(Store());
    ASSERT_TRUE(first.OpenPath("\\Software\\Moved", false));
    SettingsRegistry second(std::move(first));
    EXPECT_EQ(second.ReadDword("V"), 4);
    SettingsRegistry third(Store());
    ASSERT_TRUE(third.OpenPath("\\Software", false));
    third = std::move(second);
    EXPECT_EQ(third.CurrentPath(), "Software\\Moved");
    EXPECT_EQ(third.ReadDword("V"), 4);
}

// ---- The raw store -------------------------------------------------------------------------------

TEST_P(StoreContract, NamesCompareWithoutRegardToCase) {
    Put("Software\\MixedCase\\Ключ", "ValueName", kRegDword, Le32(1));
    KeyHandle key = kNoKey;
    ASSERT_EQ(Store().OpenKey(Hkcu(), "SOFTWARE\\mixedcase\\КЛЮЧ", key), kSuccess);
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(Store().QueryValue(key, "VALUENAME", &type, nullptr, &size), kSuccess);
    EXPECT_EQ(size, 4u);
    Store().CloseKey(key);
    // Creating with other case reaches the same key and keeps its first spelling.
    ASSERT_EQ(Store().CreateKey(Hkcu(), "software\\MIXEDCASE", key), kSuccess);
    KeyInfo info;
    ASSERT_EQ(Store().QueryInfo(key, info), kSuccess);
    EXPECT_EQ(info.subkeys, 1u);
    std::string name;
    EXPECT_EQ(Store().EnumKey(key, 0, 16, name), kSuccess);
    EXPECT_EQ(name, "Ключ");
    Store().CloseKey(key);
}

TEST_P(StoreContract, QueryValueReportsSizesAsTheSystemDoes) {
    const Bytes data = Utf8ToRegistryBytes("hello");  // 12 bytes
    Put("Software\\Sizes", "S", kRegSz, data);
    KeyHandle key = kNoKey;
    ASSERT_EQ(Store().OpenKey(Hkcu(), "Software\\Sizes", key), kSuccess);
    std::uint32_t type = 0, size = 0;
    ASSERT_EQ(Store().QueryValue(key, "S", &type, nullptr, &size), kSuccess);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, 12u);
    Bytes buffer(64, 0xCC);
    size = 4;
    EXPECT_EQ(Store().QueryValue(key, "S", &type, buffer.data(), &size), kMoreData);
    EXPECT_EQ(size, 12u);
    size = 12;
    ASSERT_EQ(Store().QueryValue(key, "S", &type, buffer.data(), &size), kSuccess);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 12), data);
    EXPECT_EQ(Store().QueryValue(key, "Missing", &type, nullptr, &size), kFileNotFound);
    EXPECT_EQ(Store().DeleteValue(key, "Missing"), kFileNotFound);
    Store().CloseKey(key);
}

TEST_P(StoreContract, EnumerationStopsAtTheEndAndAsksForRoomForTheTerminator) {
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
        MakeKey(std::string("Software\\Enum\\") + name);
        Put("Software\\Enum", name, kRegDword, Le32(1));
    }
    KeyHandle key = kNoKey;
    ASSERT_EQ(Store().OpenKey(Hkcu(), "Software\\Enum", key), kSuccess);
    KeyInfo info;
    ASSERT_EQ(Store().QueryInfo(key, info), kSuccess);
    EXPECT_EQ(info.subkeys, 3u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxSubkeyLength, 7u);
    EXPECT_EQ(info.maxValueNameLength, 7u);
    std::string name;
    std::vector<std::string> keys, values;
    for (std::uint32_t i = 0; Store().EnumKey(key, i, 8, name) == kSuccess; ++i) keys.push_back(name);
    for (std::uint32_t i = 0; Store().EnumValue(key, i, 8, name) == kSuccess; ++i) values.push_back(name);
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(values, keys);
    EXPECT_EQ(Store().EnumKey(key, 3, 8, name), kNoMoreItems);
    EXPECT_EQ(Store().EnumValue(key, 3, 8, name), kNoMoreItems);
    EXPECT_EQ(Store().EnumKey(key, 2, 7, name), kMoreData);
    EXPECT_EQ(Store().EnumValue(key, 2, 7, name), kMoreData);
    Store().CloseKey(key);
}

TEST_P(StoreContract, DeleteKeyRefusesAKeyWithSubkeysAndAMissingOne) {
    MakeKey("Software\\Parent\\Child");
    EXPECT_EQ(Store().DeleteKey(Hkcu(), "Software\\Parent"), kAccessDenied);
    EXPECT_EQ(Store().DeleteKey(Hkcu(), "Software\\Parent\\Missing"), kFileNotFound);
    EXPECT_EQ(Store().DeleteKey(Hkcu(), "Software\\Parent\\Child"), kSuccess);
    EXPECT_EQ(Store().DeleteKey(Hkcu(), "Software\\Parent"), kSuccess);
    EXPECT_FALSE(Exists("Software\\Parent"));
}

TEST_P(StoreContract, HandlesOfADeletedKeyAnswerKeyDeleted) {
    KeyHandle gone = kNoKey;
    ASSERT_EQ(Store().CreateKey(Hkcu(), "Software\\Gone", gone), kSuccess);
    ASSERT_EQ(Store().DeleteKey(Hkcu(), "Software\\Gone"), kSuccess);
    const Bytes data = Le32(1);
    std::uint32_t type = 0, size = 0;
    KeyInfo info;
    std::string name;
    KeyHandle below = kNoKey;
    EXPECT_EQ(Store().SetValue(gone, "V", kRegDword, data.data(), 4), kKeyDeleted);
    EXPECT_EQ(Store().QueryValue(gone, "V", &type, nullptr, &size), kKeyDeleted);
    EXPECT_EQ(Store().QueryInfo(gone, info), kKeyDeleted);
    EXPECT_EQ(Store().EnumValue(gone, 0, 8, name), kKeyDeleted);
    EXPECT_EQ(Store().CreateKey(gone, "Below", below), kKeyDeleted);
    EXPECT_EQ(Store().OpenKey(gone, "Below", below), kKeyDeleted);
    EXPECT_EQ(Store().CloseKey(gone), kSuccess);
    EXPECT_FALSE(Exists("Software\\Gone"));
}

TEST_P(StoreContract, OpeningAnEmptyPathGivesASecondHandleToTheSameKey) {
    KeyHandle first = kNoKey, second = kNoKey;
    ASSERT_EQ(Store().CreateKey(Hkcu(), "Software\\Twice", first), kSuccess);
    ASSERT_EQ(Store().OpenKey(first, "", second), kSuccess);
    EXPECT_NE(first, second);
    const Bytes data = Le32(6);
    ASSERT_EQ(Store().SetValue(second, "V", kRegDword, data.data(), 4), kSuccess);
    EXPECT_EQ(Store().CloseKey(second), kSuccess);
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(Store().QueryValue(first, "V", &type, nullptr, &size), kSuccess);
    EXPECT_EQ(Store().CloseKey(first), kSuccess);
}

TEST_P(StoreContract, PathsAreParsedAsTheSystemParsesThem) {
    KeyHandle key = kNoKey;
    // Empty names between backslashes are skipped.
    ASSERT_EQ(Store().CreateKey(Hkcu(), "Software\\Paths\\\\Double\\", key), kSuccess);
    Store().CloseKey(key);
    EXPECT_TRUE(Exists("Software\\Paths\\Double"));
    // A path below a key must not start with a backslash; a name is at most 255 units (Wine allows
    // 256, so the suite stays clear of that length).
    EXPECT_EQ(Store().CreateKey(Hkcu(), "\\Software\\Lead", key), kBadPathname);
    EXPECT_EQ(Store().OpenKey(Hkcu(), "\\Software", key), kBadPathname);
    EXPECT_EQ(key, kNoKey);
    const std::string tooLong(300, 'n');
    EXPECT_EQ(Store().CreateKey(Hkcu(), "Software\\Long\\" + tooLong, key), kInvalidParameter);
    EXPECT_EQ(Store().OpenKey(Hkcu(), "Software\\" + tooLong, key), kInvalidParameter);
    // The levels before the refused name are made all the same.
    EXPECT_TRUE(Exists("Software\\Long"));
    ASSERT_EQ(Store().CreateKey(Hkcu(), "Software\\Long\\" + std::string(255, 'n'), key), kSuccess);
    Store().CloseKey(key);
}

// ---- Access lists: every store but the policy store, whose files hold none -------------------------

class StoreAccessContract : public StoreContract {};

TEST_P(StoreAccessContract, AKeyWithoutFullAccessCannotBeOpened) {
    Put("Software\\Open", "V", kRegDword, Le32(3));
    MakeKey("Software\\Locked");
    std::string why;
    // Every store of this suite can take access away: the memory store by its fault hook, the real
    // registry (Windows, and Wine's too) by the key's access list.
    ASSERT_TRUE(under_->DenyAccess(PredefinedRoot::CurrentUser, "Software\\Locked", why)) << why;
    SettingsRegistry reg(Store());
    ASSERT_TRUE(reg.OpenPath("\\Software\\Open", false));
    EXPECT_FALSE(reg.OpenPath("\\Software\\Locked", false));
    EXPECT_FALSE(reg.OpenPath("\\Software\\Locked", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Open");
    EXPECT_EQ(reg.ReadDword("V"), 3);
}

std::string StoreName(const ::testing::TestParamInfo<StoreFactory>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::ValuesIn(StoresUnderTest()), StoreName);
INSTANTIATE_TEST_SUITE_P(Stores, StoreAccessContract, ::testing::ValuesIn(StoresWithAccessLists()),
                         StoreName);

}  // namespace
}  // namespace regtweak::test
