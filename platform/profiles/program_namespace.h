#pragma once
// Where the program's named objects live. A name in the global namespace ("Global\...") can be made by
// any user first, and then the administrator's copy cannot use it: a pupil could keep the program from
// restricting anyone. The program's names live in a private namespace whose boundary holds the
// Administrators group and which only administrators and SYSTEM may open or add to ("Object
// Namespaces"): a standard user can neither make it nor make a name in it.

#include <windows.h>

#include <string>
#include <string_view>

namespace regtweak {

// The calls that make the namespace. A seam: Wine 8 has none of them (its CreateBoundaryDescriptorW
// answers nothing and sets no error; the other calls end the process), so tests fake what Windows does.
struct NamespaceCalls {
    HANDLE(WINAPI* createBoundary)(LPCWSTR name, ULONG flags);
    BOOL(WINAPI* addSid)(HANDLE* boundary, PSID sid);
    VOID(WINAPI* deleteBoundary)(HANDLE boundary);
    HANDLE(WINAPI* createNamespace)(LPSECURITY_ATTRIBUTES attributes, LPVOID boundary, LPCWSTR alias);
    HANDLE(WINAPI* openNamespace)(LPVOID boundary, LPCWSTR alias);
};

// The system's own.
NamespaceCalls SystemNamespaceCalls();

class ProgramNamespace {
public:
    // Makes the namespace, or opens it when another copy made it first. Where the system has no private
    // namespaces (a boundary descriptor is refused without a reason), the names fall back to the global
    // namespace. Throws ESystemError when the namespace cannot be made or opened.
    static ProgramNamespace Open(const NamespaceCalls& calls);

    // The full name of one of the program's objects; name holds no backslash.
    std::wstring ObjectName(std::wstring_view name) const;
    bool IsPrivate() const { return handle_ != nullptr; }

    // The namespace stays open as long as the process: after its maker closes it, no copy can open it
    // again (only its objects stay reachable), so the handle is never closed on purpose.
    ProgramNamespace(const ProgramNamespace&) = delete;
    ProgramNamespace& operator=(const ProgramNamespace&) = delete;
    ProgramNamespace(ProgramNamespace&& other) noexcept;
    ProgramNamespace& operator=(ProgramNamespace&&) = delete;
    ~ProgramNamespace() = default;

private:
    explicit ProgramNamespace(HANDLE handle) : handle_(handle) {}
    HANDLE handle_;
};

// The alias the names are made under: "RegTweak\<name>".
inline constexpr std::wstring_view kNamespaceAlias = L"RegTweak";

// This process's namespace, made at its first use with the system's calls.
const ProgramNamespace& ThisProcessNamespace();

}  // namespace regtweak
