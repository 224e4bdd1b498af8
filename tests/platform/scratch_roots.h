#pragma once
// Keeps a test away from the real user's registry: while it lives, HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE of this process are two fresh keys below a scratch key that is unique to the
// process, and afterwards the roots are restored and the scratch key is deleted with all below it.
// The redirection is process-wide, so only one may live at a time.

#include <windows.h>

#include <string>

#include "platform/win32_handles.h"

namespace regtweak::test {

class ScratchRoots {
public:
    ScratchRoots();  // throws std::runtime_error when the scratch key cannot be made or the roots moved
    ~ScratchRoots();
    ScratchRoots(const ScratchRoots&) = delete;
    ScratchRoots& operator=(const ScratchRoots&) = delete;

    // Below the real HKEY_CURRENT_USER.
    const std::wstring& Path() const { return path_; }
    HKEY CurrentUser() const { return currentUser_.get(); }
    HKEY LocalMachine() const { return localMachine_.get(); }

private:
    std::wstring path_;
    UniqueKey currentUser_;
    UniqueKey localMachine_;
};

}  // namespace regtweak::test
