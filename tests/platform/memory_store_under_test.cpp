#include "platform/registry/memory_store.h"
#include "store_under_test.h"

namespace regtweak::test {
namespace {

class MemoryStoreUnderTest final : public StoreUnderTest {
public:
    RegistryStore& Store() override { return store_; }
    bool DenyAccess(PredefinedRoot root, std::string_view path, std::string&) override {
        store_.DenyAccess((root == PredefinedRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + std::string(path));
        return true;
    }

private:
    MemoryStore store_;
};

}  // namespace

std::unique_ptr<StoreUnderTest> MakeMemoryStoreUnderTest() {
    return std::make_unique<MemoryStoreUnderTest>();
}

}  // namespace regtweak::test
