#include "platform/profiles/hive_privileges.h"

#include <array>
#include <utility>

#include "platform/errors.h"
#include "platform/text/system_message.h"

namespace regtweak {
namespace {

// TOKEN_PRIVILEGES with room for the two entries.
struct TwoPrivileges {
    DWORD count;
    std::array<LUID_AND_ATTRIBUTES, 2> privileges;
};

}  // namespace

HivePrivileges HivePrivileges::Enable() {
    HivePrivileges enabled;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, enabled.token_.put())) {
        ThrowSystemError(GetLastError());
    }
    TwoPrivileges wanted{2, {}};
    const wchar_t* names[] = {SE_BACKUP_NAME, SE_RESTORE_NAME};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!LookupPrivilegeValueW(nullptr, names[i], &wanted.privileges[i].Luid))
            ThrowSystemError(GetLastError());
        wanted.privileges[i].Attributes = SE_PRIVILEGE_ENABLED;
    }
    enabled.previous_.assign((sizeof(TwoPrivileges) + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR), 0);
    auto previousSize = static_cast<DWORD>(enabled.previous_.size() * sizeof(DWORD_PTR));
    const BOOL adjusted = AdjustTokenPrivileges(
        enabled.token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&wanted), previousSize,
        reinterpret_cast<TOKEN_PRIVILEGES*>(enabled.previous_.data()), &previousSize);
    // AdjustTokenPrivileges succeeds even when the token lacks a privilege: only the last error says so.
    const DWORD error = GetLastError();
    if (!adjusted) ThrowSystemError(error);
    if (error == ERROR_NOT_ALL_ASSIGNED) {
        enabled.Restore();
        ThrowSystemError(error);
    }
    return enabled;
}

HivePrivileges& HivePrivileges::operator=(HivePrivileges&& other) noexcept {
    if (this != &other) {
        Restore();
        token_ = std::move(other.token_);
        previous_ = std::move(other.previous_);
    }
    return *this;
}

HivePrivileges::~HivePrivileges() {
    Restore();
}

void HivePrivileges::Restore() noexcept {
    if (!token_ || previous_.empty()) return;
    AdjustTokenPrivileges(token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(previous_.data()), 0,
                          nullptr, nullptr);
    previous_.clear();
    token_.reset();
}

}  // namespace regtweak
