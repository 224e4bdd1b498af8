// OK keeps the allowed-programs entries that are already "1", "2", ... in that order and overwrites them
// in place; any other order is emptied first, as the registry keeps an overwritten value's place and the
// list must load back in the window's order. Values are deleted from the last to the first, which costs
// a registry that keeps them in a sorted array (Wine's) no moves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/memory_store.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "tests/settings/fake_form.h"
#include "tests/support/store_image.h"

namespace regtweak {
namespace {

struct OrderCase {
    const char* name;
    std::vector<std::string> stored;   // value names already in the key, in enumeration order
    std::vector<std::string> deleted;  // the values OK deletes, in the order it deletes them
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
    form.state.programs = window;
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
    std::vector<std::string> deleted;
    for (const StoreCallInfo& call : store.CallLog())
        if (call.call == StoreCall::DeleteValue && testing::InProgramKey(testing::FoldAscii(call.path)))
            deleted.push_back(call.name);
    EXPECT_EQ(deleted, GetParam().deleted);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ProgramOrder,
    ::testing::Values(OrderCase{"Empty", {}, {}}, OrderCase{"SameList", {"1", "2", "3"}, {}},
                      OrderCase{"ShorterList", {"1", "2"}, {}},
                      OrderCase{"LongerList", {"1", "2", "3", "4", "5"}, {"5", "4"}},
                      OrderCase{"Swapped", {"2", "1"}, {"1", "2"}},
                      OrderCase{"ThirdBeforeSecond", {"1", "3", "2"}, {"2", "3", "1"}},
                      OrderCase{"StrangerFirst", {"x", "1", "2"}, {"x"}},
                      OrderCase{"LeadingZero", {"01", "1"}, {"01"}}, OrderCase{"OnlySecond", {"2"}, {"2"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
