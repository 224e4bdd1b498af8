// What only the memory store can show: Windows' insertion order (Wine sorts), the fault hook, the call
// log and denied access, and the registry access object's exact call pattern seen through them.

#include <gtest/gtest.h>

#include "platform/registry/memory_store.h"
#include "platform/registry/settings_registry.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

class MemoryStoreTest : public ::testing::Test {
protected:
    KeyHandle Open(std::string_view path) {
        KeyHandle key = kNoKey;
        EXPECT_EQ(store_.OpenKey(store_.Root(PredefinedRoot::CurrentUser), path, key), kSuccess) << path;
        return key;
    }
    MemoryStore store_;
};

TEST_F(MemoryStoreTest, EnumeratesInInsertionOrderAndReplacingKeepsThePlace) {
    for (const char* name : {"b", "A", "10", "2"}) {
        store_.PutKey(std::string("HKCU\\Order\\") + name);
        store_.PutValue("HKCU\\Order", name, kRegDword, DwordData(1));
    }
    SettingsRegistry reg(store_);
    ASSERT_TRUE(reg.OpenPath("\\Order", false));
    reg.WriteText("A", "replaced");
    std::vector<std::string> names;
    reg.ListValueNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "A", "10", "2"}));
    EXPECT_EQ(store_.Subkeys("HKCU\\Order"), (std::vector<std::string>{"b", "A", "10", "2"}));
    EXPECT_EQ(store_.GetValue("HKCU\\Order", "a")->type, kRegSz);
}

TEST_F(MemoryStoreTest, NamesFoldLatinAndCyrillicCase) {
    store_.PutValue("HKCU\\Émigré\\Ёлка", "Straße Ä", kRegDword, DwordData(1));
    EXPECT_TRUE(store_.KeyExists("hkcu\\éMIGRÉ\\ёЛКА"));
    EXPECT_TRUE(store_.GetValue("HKCU\\ÉMIGRÉ\\ЁЛКА", "STRASSE ä") == std::nullopt);  // no ß folding
    EXPECT_TRUE(store_.GetValue("HKCU\\ÉMIGRÉ\\ЁЛКА", "STRAßE ä").has_value());
}

TEST_F(MemoryStoreTest, AFaultFailsTheChosenCallAndChangesNothing) {
    store_.PutValue("HKCU\\Faulty", "Old", kRegSz, SzData("kept"));
    const auto before = store_.Snapshot();
    store_.SetFaultHook([](const StoreCallInfo& call) {
        return call.call == StoreCall::SetValue && call.name == "Old" ? kAccessDenied : kSuccess;
    });
    SettingsRegistry reg(store_);
    ASSERT_TRUE(reg.OpenPath("\\Faulty", true));
    try {
        reg.WriteDword("Old", 1);
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Old'");
    }
    EXPECT_EQ(store_.Snapshot(), before);
    reg.WriteDword("New", 1);
    EXPECT_TRUE(store_.GetValue("HKCU\\Faulty", "New").has_value());
}

TEST_F(MemoryStoreTest, CallLogNamesEachCallInOrder) {
    store_.PutValue("HKCU\\Logged", "V", kRegDword, DwordData(3));
    store_.SetCallLogging(true);
    {
        SettingsRegistry reg(store_);
        ASSERT_TRUE(reg.OpenPath("\\Logged", false));
        EXPECT_EQ(reg.ReadDword("V"), 3);
    }
    const auto& log = store_.CallLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].call, StoreCall::OpenKey);
    EXPECT_EQ(log[0].path, "HKCU\\Logged");
    EXPECT_EQ(log[1].call, StoreCall::QueryValue);
    EXPECT_EQ(log[1].path, "HKCU\\Logged");
    EXPECT_EQ(log[1].name, "V");
    EXPECT_EQ(log[2].call, StoreCall::CloseKey);
    EXPECT_EQ(log[2].sequence, 2u);
    EXPECT_EQ(store_.CallCount(), 3u);
    EXPECT_EQ(store_.OpenHandleCount(), 0u);

    // A handle of a deleted key is still logged under the path it had.
    const KeyHandle root = store_.Root(PredefinedRoot::CurrentUser);
    KeyHandle gone = kNoKey;
    ASSERT_EQ(store_.CreateKey(root, "Logged\\Gone", gone), kSuccess);
    ASSERT_EQ(store_.DeleteKey(root, "Logged\\Gone"), kSuccess);
    EXPECT_EQ(store_.DeleteValue(gone, "V"), kKeyDeleted);
    EXPECT_EQ(store_.CallLog().back().path, "HKCU\\Logged\\Gone");
    store_.CloseKey(gone);
}

TEST_F(MemoryStoreTest, RemoveKeyTreeDeletesDeepestFirstAndLastSubkeyFirst) {
    for (const char* path : {"HKCU\\T\\A\\A1", "HKCU\\T\\A\\A2", "HKCU\\T\\B"}) store_.PutKey(path);
    store_.SetCallLogging(true);
    SettingsRegistry reg(store_);
    ASSERT_TRUE(reg.RemoveKeyTree("\\T"));
    std::vector<std::string> deleted;
    for (const auto& call : store_.CallLog())
        if (call.call == StoreCall::DeleteKey) deleted.push_back(call.path);
    EXPECT_EQ(deleted, (std::vector<std::string>{"HKCU\\T\\B", "HKCU\\T\\A\\A2", "HKCU\\T\\A\\A1",
                                                 "HKCU\\T\\A", "HKCU\\T"}));
    EXPECT_EQ(store_.OpenHandleCount(), 0u);
}

TEST_F(MemoryStoreTest, RemoveKeyTreeSkipsASubkeyThatCannotBeNamed) {
    for (const char* path : {"HKCU\\T\\A", "HKCU\\T\\B"}) store_.PutKey(path);
    store_.SetFaultHook([](const StoreCallInfo& call) {
        return call.call == StoreCall::EnumKey && call.path == "HKCU\\T" ? kNoMoreItems : kSuccess;
    });
    SettingsRegistry reg(store_);
    EXPECT_FALSE(reg.RemoveKeyTree("\\T"));
    EXPECT_TRUE(store_.KeyExists("HKCU\\T\\A"));
    EXPECT_EQ(store_.OpenHandleCount(), 0u);
}

TEST_F(MemoryStoreTest, DeniedKeyCannotBeOpenedCreatedBelowOrDeleted) {
    store_.PutKey("HKCU\\Locked\\Inner");
    store_.DenyAccess("HKCU\\Locked");
    const KeyHandle root = store_.Root(PredefinedRoot::CurrentUser);
    KeyHandle key = kNoKey;
    EXPECT_EQ(store_.OpenKey(root, "Locked", key), kAccessDenied);
    EXPECT_EQ(store_.CreateKey(root, "Locked", key), kAccessDenied);
    EXPECT_EQ(store_.CreateKey(root, "Locked\\New\\Deeper", key), kAccessDenied);
    EXPECT_FALSE(store_.KeyExists("HKCU\\Locked\\New"));
    EXPECT_EQ(store_.OpenKey(root, "Locked\\Inner", key), kSuccess);
    store_.CloseKey(key);
    EXPECT_EQ(store_.DeleteKey(root, "Locked\\Inner"), kSuccess);
    EXPECT_EQ(store_.DeleteKey(root, "Locked"), kAccessDenied);
}

TEST_F(MemoryStoreTest, HandlesCloseOnceAndRootsNeverCount) {
    const KeyHandle root = store_.Root(PredefinedRoot::LocalMachine);
    KeyHandle key = kNoKey;
    ASSERT_EQ(store_.CreateKey(root, "Software", key), kSuccess);
    EXPECT_EQ(store_.OpenHandleCount(), 1u);
    EXPECT_EQ(store_.CloseKey(key), kSuccess);
    EXPECT_EQ(store_.CloseKey(key), kInvalidHandle);
    EXPECT_EQ(store_.CloseKey(0x12345), kInvalidHandle);
    EXPECT_EQ(store_.CloseKey(root), kSuccess);
    EXPECT_EQ(store_.OpenHandleCount(), 0u);
    EXPECT_TRUE(store_.KeyExists("HKLM\\Software"));
}

TEST_F(MemoryStoreTest, KeyNamesStopAt255Units) {
    const KeyHandle root = store_.Root(PredefinedRoot::CurrentUser);
    KeyHandle key = kNoKey;
    EXPECT_EQ(store_.CreateKey(root, std::string(256, 'k'), key), kInvalidParameter);
    EXPECT_EQ(store_.CreateKey(root, "A\\" + std::string(256, 'k'), key), kInvalidParameter);
    EXPECT_EQ(store_.Subkeys("HKCU"), (std::vector<std::string>{"A"}));
    // Counted in UTF-16 units, not bytes: 255 Cyrillic letters are 510 bytes of UTF-8.
    std::string cyrillic;
    for (int i = 0; i < 255; ++i) cyrillic += "ж";
    EXPECT_EQ(store_.CreateKey(root, cyrillic, key), kSuccess);
    store_.CloseKey(key);
}

TEST_F(MemoryStoreTest, ReadTextFollowsAValueThatGrowsBetweenTheTwoQueries) {
    store_.PutValue("HKCU\\Growing", "V", kRegSz, SzData("ab"));
    int reads = 0;
    int growthsLeft = 1;
    std::size_t length = 100;
    store_.SetFaultHook([&](const StoreCallInfo& call) {
        if (call.call == StoreCall::QueryValue && ++reads > 1 && growthsLeft-- > 0) {
            length += 100;
            store_.PutValue("HKCU\\Growing", "V", kRegSz, SzData(std::string(length, 'g')));
        }
        return kSuccess;
    });
    SettingsRegistry reg(store_);
    ASSERT_TRUE(reg.OpenPath("\\Growing", false));
    EXPECT_EQ(reg.ReadText("V"), std::string(200, 'g'));

    // A value that grows at every read is given up on with the read failure, not a crash or a hang.
    reads = 0;
    growthsLeft = 1000;
    try {
        reg.ReadText("V");
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to get data for 'V'");
    }
}

TEST_F(MemoryStoreTest, SnapshotListsEveryKeyAndValue) {
    store_.PutValue("HKLM\\M", "D", kRegDword, DwordData(0x01020304));
    store_.PutKey("HKCU\\Empty");
    EXPECT_EQ(store_.Snapshot(), (std::vector<std::string>{"HKCU", "HKCU\\Empty", "HKLM", "HKLM\\M",
                                                           "HKLM\\M : [D] type 4 = 04030201"}));
}

}  // namespace
}  // namespace regtweak
