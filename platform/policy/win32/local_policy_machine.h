#pragma once
// Where this machine keeps its local Group Policies, and whether it applies them: the Win32 facts a
// policy target needs, behind one small interface so that the window's tests can answer for a Home
// edition or a domain controller.

#include <cstdint>
#include <string>

namespace regtweak {

class LocalPolicyMachine {
public:
    virtual ~LocalPolicyMachine() = default;
    LocalPolicyMachine() = default;
    LocalPolicyMachine(const LocalPolicyMachine&) = delete;
    LocalPolicyMachine& operator=(const LocalPolicyMachine&) = delete;
    LocalPolicyMachine(LocalPolicyMachine&&) = delete;
    LocalPolicyMachine& operator=(LocalPolicyMachine&&) = delete;

    // GetProductInfo's product type.
    virtual std::uint32_t ProductType() = 0;
    // Domain controllers have no multiple local policies.
    virtual bool IsDomainController() = 0;
    // The real System32 folder, UTF-8, without a trailing backslash: never one a 32-bit process is
    // redirected to.
    virtual std::string SystemFolder() = 0;
    // Whether the Group Policy client skips every local policy here: a domain policy's "Turn off Local
    // Group Policy Objects processing", the value DisableLGPOProcessing = 1 in the key
    // HKLM\SOFTWARE\Policies\Microsoft\Windows\System. The client heeds it on a domain member only.
    virtual bool LocalPoliciesTurnedOff() = 0;
};

// The machine this program runs on.
LocalPolicyMachine& ThisMachine();

}  // namespace regtweak
