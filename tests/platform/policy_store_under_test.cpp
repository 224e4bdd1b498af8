#include "platform/policy/policy_store.h"
#include "settings/policy_values.h"
#include "store_under_test.h"
#include "tests/support/policy_bytes.h"

namespace regtweak::test {
namespace {

using testing::Dword;
using testing::PolFile;
using testing::Sz;

// Files that hold other programs' entries, in keys the suite never names, so every walk through
// "Software" meets keys that come from a file.
PolicyFile UserFile() {
    return PolicyFile::Read(PolFile({
        {u"Software\\Policies\\Vendor\\App", u"Enabled", 4, Dword(1)},
        {u"Software\\Policies\\Vendor\\App", u"**del.Old", 1, Sz(u" ")},
        {u"Control Panel\\Vendor", u"Text", 1, Sz(u"value")},
    }));
}
PolicyFile MachineFile() {
    return PolicyFile::Read(PolFile({{u"SOFTWARE\\Policies\\Vendor", u"Machine", 4, Dword(2)}}));
}

// The store as the program uses it, with the settings' own values; the suite's own keys start empty.
class PolicyStoreUnderTest final : public StoreUnderTest {
public:
    RegistryStore& Store() override { return store_; }
    bool DenyAccess(PredefinedRoot, std::string_view, std::string& why) override {
        why = "a policy file holds no access lists";
        return false;
    }

private:
    PolicyStore store_{UserFile(), MachineFile(), SettingsPolicyValues()};
};

}  // namespace

std::unique_ptr<StoreUnderTest> MakePolicyStoreUnderTest() {
    return std::make_unique<PolicyStoreUnderTest>();
}

}  // namespace regtweak::test
