// The memory store finds values through an index and closes the holes deletions leave only when it
// next enumerates; these are the sequences where a stale index or a badly closed hole would show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/memory_store.h"
#include "platform/registry/settings_registry.h"

namespace regtweak {
namespace {

std::vector<std::string> Names(MemoryStore& store, std::string_view key) {
    SettingsRegistry reg(store);
    std::vector<std::string> names;
    if (reg.OpenPath(key, false)) reg.ListValueNames(names);
    return names;
}

TEST(ValueIndex, DeletionsKeepTheOrderAndLookupsOfTheRest) {
    MemoryStore store;
    for (const char* name : {"a", "b", "c", "d", "e"}) store.PutValue("HKCU\\K", name, kRegSz, SzData(name));
    SettingsRegistry reg(store);
    ASSERT_TRUE(reg.OpenPath("\\K", false));
    EXPECT_TRUE(reg.RemoveValue("B"));
    EXPECT_TRUE(reg.RemoveValue("d"));
    EXPECT_FALSE(reg.RemoveValue("b"));
    // Looked up between the deletion and the enumeration that closes the holes, then after it.
    EXPECT_EQ(reg.ReadText("E"), "e");
    EXPECT_EQ(Names(store, "\\K"), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(reg.ReadText("E"), "e");
    EXPECT_EQ(reg.ReadText("c"), "c");
    EXPECT_FALSE(reg.HasValue("d"));
}

TEST(ValueIndex, AValueDeletedAndWrittenAgainGoesLast) {
    MemoryStore store;
    for (const char* name : {"1", "2", "3"}) store.PutValue("HKCU\\K", name, kRegSz, SzData(name));
    SettingsRegistry reg(store);
    ASSERT_TRUE(reg.OpenPath("\\K", false));
    reg.RemoveValue("1");
    reg.WriteText("1", "again");
    reg.WriteText("2", "replaced");
    EXPECT_EQ(Names(store, "\\K"), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(reg.ReadText("1"), "again");
    EXPECT_EQ(reg.ReadText("2"), "replaced");
}

TEST(ValueIndex, EmptyingALongListInEnumerationOrderLeavesNothing) {
    MemoryStore store;
    for (int i = 1; i <= 20000; ++i) store.PutValue("HKCU\\K", std::to_string(i), kRegDword, DwordData(i));
    SettingsRegistry reg(store);
    ASSERT_TRUE(reg.OpenPath("\\K", false));
    std::vector<std::string> names;
    reg.ListValueNames(names);
    ASSERT_EQ(names.size(), 20000u);
    for (std::size_t i = 0; i < names.size(); i += 2) ASSERT_TRUE(reg.RemoveValue(names[i]));
    reg.ListValueNames(names);
    ASSERT_EQ(names.size(), 10000u);
    EXPECT_EQ(names.front(), "2");
    EXPECT_EQ(names.back(), "20000");
    EXPECT_EQ(reg.ReadDword("20000"), 20000);
    for (const std::string& name : names) ASSERT_TRUE(reg.RemoveValue(name));
    reg.ListValueNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(store.Values("HKCU\\K").empty());
}

}  // namespace
}  // namespace regtweak
