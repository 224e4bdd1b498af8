#include "platform/profiles/program_namespace.h"

#include <utility>

#include "platform/errors.h"
#include "platform/security/win32_security_descriptor.h"
#include "platform/text/system_message.h"

namespace regtweak {
namespace {

// The boundary's name; the Administrators SID in it is what keeps everyone else out.
constexpr wchar_t kBoundaryName[] = L"RegTweak";

// Only administrators and SYSTEM may open the namespace or add names to it.
constexpr wchar_t kNamespaceSecurity[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

// The boundary descriptor, deleted on every path.
class Boundary {
public:
    explicit Boundary(const NamespaceCalls& calls)
        : calls_(calls), handle_(calls.createBoundary(kBoundaryName, 0)) {}
    ~Boundary() {
        if (handle_ != nullptr) calls_.deleteBoundary(handle_);
    }
    Boundary(const Boundary&) = delete;
    Boundary& operator=(const Boundary&) = delete;

    bool Made() const { return handle_ != nullptr; }
    void AddAdministrators() {
        BYTE sid[SECURITY_MAX_SID_SIZE] = {};
        DWORD size = sizeof sid;
        if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) ||
            !calls_.addSid(&handle_, sid)) {
            ThrowSystemError(GetLastError());
        }
    }
    HANDLE Get() const { return handle_; }

private:
    const NamespaceCalls& calls_;
    HANDLE handle_;
};

}  // namespace

NamespaceCalls SystemNamespaceCalls() {
    return {&CreateBoundaryDescriptorW, &AddSIDToBoundaryDescriptor, &DeleteBoundaryDescriptor,
            &CreatePrivateNamespaceW, &OpenPrivateNamespaceW};
}

ProgramNamespace::ProgramNamespace(ProgramNamespace&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

ProgramNamespace ProgramNamespace::Open(const NamespaceCalls& calls) {
    SetLastError(ERROR_SUCCESS);
    Boundary boundary(calls);
    if (!boundary.Made()) {
        // Windows fails here only for want of memory, and says so; a system that has no namespaces at all
        // answers without a reason (Wine 8), and only there do the names fall back to the global namespace.
        const DWORD error = GetLastError();
        if (error != ERROR_SUCCESS && error != ERROR_CALL_NOT_IMPLEMENTED) ThrowSystemError(error);
        return ProgramNamespace(nullptr);
    }
    boundary.AddAdministrators();
    const SecurityDescriptor security(kNamespaceSecurity);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.Get(), FALSE};
    const std::wstring alias(kNamespaceAlias);
    // A copy that made it may end between the two calls, and the namespace with it: then it is made anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (HANDLE made = calls.createNamespace(&attributes, boundary.Get(), alias.c_str())) {
            return ProgramNamespace(made);
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) ThrowSystemError(error);
        if (HANDLE opened = calls.openNamespace(boundary.Get(), alias.c_str()))
            return ProgramNamespace(opened);
        const DWORD openError = GetLastError();
        if (openError != ERROR_PATH_NOT_FOUND && openError != ERROR_FILE_NOT_FOUND)
            ThrowSystemError(openError);
    }
    ThrowSystemError(ERROR_ALREADY_EXISTS);
}

std::wstring ProgramNamespace::ObjectName(std::wstring_view name) const {
    // Without a private namespace, the names are global so that copies in other sessions see them.
    if (handle_ == nullptr) return L"Global\\" + std::wstring(kNamespaceAlias) + L"." + std::wstring(name);
    return std::wstring(kNamespaceAlias) + L"\\" + std::wstring(name);
}

const ProgramNamespace& ThisProcessNamespace() {
    static const ProgramNamespace names = ProgramNamespace::Open(SystemNamespaceCalls());
    return names;
}

}  // namespace regtweak
