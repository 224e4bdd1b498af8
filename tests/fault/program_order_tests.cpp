// OK keeps the allowed-programs entries that are already "1", "2", ... in that order and overwrites them
// in place; any other order is emptied first, as the registry keeps an overwritten value's place and the
// list must load back in the window's order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_store.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "tests/settings/fake_form.h"
#include "tests/support/store_image.h"

namespace regtweak {
namespace {

struct OrderCase {
    const char* name;
    std::vector<std::string> stored;  // value names already in the key, in enumeration order
    std::size_t deletions;            // how many values OK deletes
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ProgramOrder, TheKeyEnumeratesTheWindowsListInOrder) {
    const std::vector<std::string> window = {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"};
    const std::string key = testing::FullPath(KeyId::RestrictRunKey);
    MemoryStore store;
    store.PutValue(testing::FullPath(KeyId::ExplorerPolicyKey), "RestrictRun", kRegDword, DwordData(1));
    for (const std::string& name : GetParam().stored)
        store.PutValue(key, name, kRegSz, SzData("old " + name));
    testing::FakeForm form;
    std::string letters;
    SettingsRegistry registry = LoadSettings(form, store, "Admin", letters);
    form.programs = window;
    store.SetCallLogging(true);
    ApplySettings(form, registry);

    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> data;
    for (const StoredValue& v : store.Values(key)) {
        names.push_back(v.name);
        data.push_back(v.data);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(data, (std::vector<std::vector<std::uint8_t>>{SzData(window[0]), SzData(window[1]),
                                                            SzData(window[2])}));
    std::size_t deletions = 0;
    for (const StoreCallInfo& call : store.CallLog())
        if (call.call == StoreCall::DeleteValue && testing::InProgramKey(testing::FoldAscii(call.path)))
            ++deletions;
    EXPECT_EQ(deletions, GetParam().deletions);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ProgramOrder,
    ::testing::Values(OrderCase{"Empty", {}, 0}, OrderCase{"SameList", {"1", "2", "3"}, 0},
                      OrderCase{"ShorterList", {"1", "2"}, 0},
                      OrderCase{"LongerList", {"1", "2", "3", "4", "5"}, 2},
                      OrderCase{"Swapped", {"2", "1"}, 2}, OrderCase{"ThirdBeforeSecond", {"1", "3", "2"}, 3},
                      OrderCase{"StrangerFirst", {"x", "1", "2"}, 1},
                      OrderCase{"LeadingZero", {"01", "1"}, 1}, OrderCase{"OnlySecond", {"2"}, 1}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
