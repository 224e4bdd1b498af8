#pragma once
// The real registry behind RegistryStore: each call is the one advapi32 W function it mirrors, with
// KEY_ALL_ACCESS for every open and create, names converted from UTF-8 on the way in and out.
//
// The store is made for one user: the per-user root is HKEY_CURRENT_USER, or the open key of another
// user's hive below HKEY_USERS, which the store never closes and which must outlive it. Another person's
// keys are opened and created with REG_OPTION_BACKUP_RESTORE while the backup and restore privileges are
// held (keyOptions), so that permissions that person set on their own hive do not lock the
// administrator out.

#include <windows.h>

#include "platform/registry/registry_store.h"

namespace regtweak {

class Win32Store final : public RegistryStore {
public:
    explicit Win32Store(HKEY userRoot = HKEY_CURRENT_USER, DWORD keyOptions = 0)
        : userRoot_(userRoot), keyOptions_(keyOptions) {}

    KeyHandle Root(PredefinedRoot root) override;
    Status OpenKey(KeyHandle base, std::string_view path, KeyHandle& key) override;
    Status CreateKey(KeyHandle base, std::string_view path, KeyHandle& key) override;
    Status CloseKey(KeyHandle key) override;
    Status QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* size) override;
    Status SetValue(KeyHandle key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t size) override;
    Status DeleteValue(KeyHandle key, std::string_view name) override;
    Status DeleteKey(KeyHandle base, std::string_view path) override;
    Status QueryInfo(KeyHandle key, KeyInfo& info) override;
    Status EnumKey(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) override;
    Status EnumValue(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) override;

private:
    HKEY userRoot_;
    DWORD keyOptions_;  // 0, or REG_OPTION_BACKUP_RESTORE for every open and create
};

}  // namespace regtweak
