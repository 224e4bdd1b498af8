#pragma once
// A security descriptor written in the security descriptor definition language, owned.

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include "platform/text/system_message.h"
#include "platform/win32_handles.h"

namespace regtweak {

class SecurityDescriptor {
public:
    // Throws ESystemError for a text the system does not take.
    explicit SecurityDescriptor(const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR made = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &made, nullptr))
            ThrowSystemError(GetLastError());
        owned_.reset(made);
    }
    PSECURITY_DESCRIPTOR Get() const { return owned_.get(); }

private:
    UniqueLocal owned_;
};

}  // namespace regtweak
