#include "store_under_test.h"

namespace regtweak::test {

std::vector<StoreFactory> StoresWithAccessLists() {
    std::vector<StoreFactory> stores{{"Memory", MakeMemoryStoreUnderTest}};
#ifdef _WIN32
    stores.push_back({"Win32", MakeWin32StoreUnderTest});
#endif
    return stores;
}

std::vector<StoreFactory> StoresUnderTest() {
    std::vector<StoreFactory> stores = StoresWithAccessLists();
    stores.push_back({"Policy", MakePolicyStoreUnderTest});
    return stores;
}

}  // namespace regtweak::test
