#include "platform/profiles/hive_privileges.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/errors.h"
#include "platform/text/system_message.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

// TOKEN_PRIVILEGES with room for the two entries.
struct TwoPrivileges {
    DWORD count;
    std::array<LUID_AND_ATTRIBUTES, 2> privileges;
};

// The token is the process's, so the enabling is too: one count for every thread.
struct SharedEnabling {
    std::mutex mutex;
    std::size_t holders = 0;
    UniqueKernelHandle token;
    // The TOKEN_PRIVILEGES the first enabling replaced, held as DWORD_PTR so that it is aligned.
    std::vector<DWORD_PTR> previous;
};

SharedEnabling& Shared() {
    static SharedEnabling shared;
    return shared;
}

void PutBack(SharedEnabling& shared) noexcept {
    if (shared.token && !shared.previous.empty()) {
        AdjustTokenPrivileges(shared.token.get(), FALSE,
                              reinterpret_cast<TOKEN_PRIVILEGES*>(shared.previous.data()), 0, nullptr,
                              nullptr);
    }
    shared.previous.clear();
    shared.token.reset();
}

void EnableFirst(SharedEnabling& shared) {
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, shared.token.put())) {
        ThrowSystemError(GetLastError());
    }
    TwoPrivileges wanted{2, {}};
    const wchar_t* names[] = {SE_BACKUP_NAME, SE_RESTORE_NAME};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!LookupPrivilegeValueW(nullptr, names[i], &wanted.privileges[i].Luid)) {
            const DWORD error = GetLastError();
            shared.token.reset();
            ThrowSystemError(error);
        }
        wanted.privileges[i].Attributes = SE_PRIVILEGE_ENABLED;
    }
    shared.previous.assign((sizeof(TwoPrivileges) + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR), 0);
    auto previousSize = static_cast<DWORD>(shared.previous.size() * sizeof(DWORD_PTR));
    const BOOL adjusted = AdjustTokenPrivileges(
        shared.token.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&wanted), previousSize,
        reinterpret_cast<TOKEN_PRIVILEGES*>(shared.previous.data()), &previousSize);
    // AdjustTokenPrivileges succeeds even when the token lacks a privilege: only the last error says so.
    const DWORD error = GetLastError();
    if (!adjusted) {
        shared.previous.clear();
        shared.token.reset();
        ThrowSystemError(error);
    }
    if (error == ERROR_NOT_ALL_ASSIGNED) {
        PutBack(shared);
        ThrowSystemError(error);
    }
}

}  // namespace

HivePrivileges HivePrivileges::Enable() {
    SharedEnabling& shared = Shared();
    const std::lock_guard lock(shared.mutex);
    if (shared.holders == 0) EnableFirst(shared);
    ++shared.holders;
    HivePrivileges enabled;
    enabled.held_ = true;
    return enabled;
}

HivePrivileges& HivePrivileges::operator=(HivePrivileges&& other) noexcept {
    if (this != &other) {
        Release();
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

HivePrivileges::~HivePrivileges() {
    Release();
}

void HivePrivileges::Release() noexcept {
    if (!held_) return;
    held_ = false;
    SharedEnabling& shared = Shared();
    const std::lock_guard lock(shared.mutex);
    if (--shared.holders == 0) PutBack(shared);
}

}  // namespace regtweak
