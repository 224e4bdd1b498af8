#include <windows.h>

#include <sddl.h>

#include "platform/registry/win32_store.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"
#include "scratch_roots.h"
#include "store_under_test.h"

namespace regtweak::test {
namespace {

class Win32StoreUnderTest final : public StoreUnderTest {
public:
    RegistryStore& Store() override { return store_; }

    // Everyone may do everything with the key but set its values: full access, what every open asks
    // for, is then refused.
    bool DenyAccess(PredefinedRoot root, std::string_view path, std::string& why) override {
        const HKEY base = root == PredefinedRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        UniqueKey key;
        if (RegOpenKeyExW(base, Widen(path).c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) {
            why = "the key to lock cannot be opened";
            return false;
        }
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(D;;0x0002;;;WD)(A;;KA;;;WD)",
                                                                  SDDL_REVISION_1, &descriptor, nullptr)) {
            why = "the security descriptor cannot be built";
            return false;
        }
        const UniqueLocal owned(descriptor);
        if (RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor) != ERROR_SUCCESS) {
            why = "the key's access list cannot be set";
            return false;
        }
        UniqueKey probe;
        if (RegOpenKeyExW(base, Widen(path).c_str(), 0, KEY_ALL_ACCESS, probe.put()) == ERROR_SUCCESS) {
            why = "this registry does not enforce key access lists";
            return false;
        }
        return true;
    }

private:
    ScratchRoots scratch_;
    Win32Store store_;
};

}  // namespace

std::unique_ptr<StoreUnderTest> MakeWin32StoreUnderTest() {
    return std::make_unique<Win32StoreUnderTest>();
}

}  // namespace regtweak::test
