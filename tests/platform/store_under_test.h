#pragma once
// A store for the contract suite together with what the suite needs around it: a clean registry,
// and a way to take the current user's access to one key away.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_store.h"

namespace regtweak::test {

class StoreUnderTest {
public:
    virtual ~StoreUnderTest() = default;
    virtual RegistryStore& Store() = 0;
    // Makes opening root\path with full access fail. Returns false, with the reason in why, when it
    // could not; the test then fails.
    virtual bool DenyAccess(PredefinedRoot root, std::string_view path, std::string& why) = 0;
};

struct StoreFactory {
    std::string name;
    std::function<std::unique_ptr<StoreUnderTest>()> make;
};

// Test failures name the store, not its bytes.
inline void PrintTo(const StoreFactory& factory, std::ostream* out) {
    *out << factory.name;
}

std::unique_ptr<StoreUnderTest> MakeMemoryStoreUnderTest();
// A local policy's two Registry.pol files holding other programs' entries in keys the suite never uses.
std::unique_ptr<StoreUnderTest> MakePolicyStoreUnderTest();
#ifdef _WIN32
// The real registry, with both predefined roots redirected to a scratch key for the test's lifetime.
std::unique_ptr<StoreUnderTest> MakeWin32StoreUnderTest();
#endif

// Every store this build can test: the memory store and the policy store everywhere, the real registry
// on Windows.
std::vector<StoreFactory> StoresUnderTest();
// The stores whose keys can be locked: a policy file holds no access lists, so the policy store has
// none to refuse an open with, and its tests of locked keys are left out.
std::vector<StoreFactory> StoresWithAccessLists();

}  // namespace regtweak::test
