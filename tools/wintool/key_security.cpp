/*
 * Adds or removes one access entry on a registry key, so that writes to it fail or work again.
 * Both public functions go through one rewrite: it reads the key's current DACL, builds a fresh
 * one in a buffer and stores that in place of the old. Earlier entries that deny everyone are
 * dropped on the way, so denying twice leaves a single such entry.
 */
#include "tools/wintool/key_security.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/unique_handle.h"
#include "tools/wintool/registry_commands.h"

namespace wintool {
namespace {

using UniqueKey = regtweak::UniqueHandle<HKEY, &::RegCloseKey>;

// Reading still works, as these two rights are all that is refused. KEY_WRITE would also cover
// READ_CONTROL, which the rewrite asks for when it opens the key to lift the denial.
constexpr DWORD kDeniedWrites = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// S-1-1-0, everyone.
std::vector<std::uint8_t> EveryoneSid() {
    // Starts at the largest size a SID can have and is cut to the real one, 12 bytes here; an
    // empty result means failure.
    std::vector<std::uint8_t> sid(SECURITY_MAX_SID_SIZE);
    auto size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(WinWorldSid, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

bool DeniesEveryone(const ACE_HEADER* header, PSID everyone) {
    // The type fixes the layout of the rest, so it is tested before the entry is read as a denial
    // whose SID begins at SidStart.
    if (header->AceType != ACCESS_DENIED_ACE_TYPE) return false;
    const auto* ace = reinterpret_cast<const ACCESS_DENIED_ACE*>(header);
    return EqualSid(const_cast<DWORD*>(&ace->SidStart), everyone) != FALSE;
}

// Rewrites the key's DACL: the old entries that do not deny everyone anything, after one that denies
// the writes when deny is set. A key without a DACL grants everything to everyone; that grant is kept
// as an entry of its own, so that only the writes are refused.
int RewriteDacl(const std::wstring& keyText, bool deny) {
    HKEY root = nullptr;
    std::wstring sub;
    if (!ParseKeyArg(keyText, root, sub)) return 2;
    UniqueKey key;
    if (RegOpenKeyExW(root, sub.c_str(), 0, READ_CONTROL | WRITE_DAC, key.put()) != ERROR_SUCCESS) return 1;
    DWORD size = 0;
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<std::uint8_t> old(size == 0 ? 1 : size);
    if (RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, old.data(), &size) != ERROR_SUCCESS) return 1;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL oldDacl = nullptr;
    if (!GetSecurityDescriptorDacl(old.data(), &present, &oldDacl, &defaulted)) return 1;

    std::vector<std::uint8_t> everyone = EveryoneSid();
    if (everyone.empty()) return 1;
    const DWORD oldSize = present && oldDacl != nullptr ? oldDacl->AclSize : sizeof(ACL);
    // Room for both entries that may be added: without an old DACL that is 8 + 2 * (12 + 68) = 168
    // bytes.
    std::vector<std::uint8_t> acl(oldSize + 2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE));
    auto* dacl = reinterpret_cast<PACL>(acl.data());
    if (!InitializeAcl(dacl, static_cast<DWORD>(acl.size()), ACL_REVISION)) return 1;
    // The denial goes in first because entries are checked in order, and an earlier grant would
    // win.
    if (deny && !AddAccessDeniedAce(dacl, ACL_REVISION, kDeniedWrites, everyone.data())) return 1;
    if (!present || oldDacl == nullptr) {
        if (!AddAccessAllowedAce(dacl, ACL_REVISION, KEY_ALL_ACCESS, everyone.data())) return 1;
    } else {
        for (DWORD i = 0; i < oldDacl->AceCount; ++i) {
            void* ace = nullptr;
            if (!GetAce(oldDacl, i, &ace)) return 1;
            const auto* header = static_cast<const ACE_HEADER*>(ace);
            if (DeniesEveryone(header, everyone.data())) continue;
            if (!AddAce(dacl, ACL_REVISION, MAXDWORD, ace, header->AceSize)) return 1;
        }
    }
    SECURITY_DESCRIPTOR descriptor{};
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE)) {
        return 1;
    }
    return RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS ? 0 : 1;
}

}  // namespace

int DenyWrite(const std::wstring& key) {
    return RewriteDacl(key, true);
}

int AllowWrite(const std::wstring& key) {
    return RewriteDacl(key, false);
}

}  // namespace wintool
