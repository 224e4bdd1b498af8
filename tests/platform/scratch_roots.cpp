#include "scratch_roots.h"

#include <stdexcept>

namespace regtweak::test {
namespace {

bool active = false;
unsigned counter = 0;

UniqueKey CreateKey(HKEY base, const std::wstring& path) {
    UniqueKey key;
    const LSTATUS status = RegCreateKeyExW(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("cannot create a scratch key: " + std::to_string(status));
    return key;
}

}  // namespace

ScratchRoots::ScratchRoots() {
    if (active) throw std::logic_error("the predefined roots are already redirected");
    path_ = L"Software\\RegTweakTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    const UniqueKey scratch = CreateKey(HKEY_CURRENT_USER, path_);
    currentUser_ = CreateKey(scratch.get(), L"HKCU");
    localMachine_ = CreateKey(scratch.get(), L"HKLM");
    if (RegOverridePredefKey(HKEY_CURRENT_USER, currentUser_.get()) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, localMachine_.get()) != ERROR_SUCCESS) {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        throw std::runtime_error("cannot redirect the predefined roots");
    }
    active = true;
}

ScratchRoots::~ScratchRoots() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    currentUser_.reset();
    localMachine_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    active = false;
}

}  // namespace regtweak::test
