#pragma once
// One of the program's names, held by this copy: a mutex in the program's namespace
// (program_namespace.h), owned by the thread that took it. A name is held, not merely made: a mutex
// that is left over, or that another program made and nobody holds, is taken like a free one. The
// copies mark their mutexes, so that a mutex held by something else is told apart from a copy.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/profiles/program_namespace.h"
#include "platform/win32_handles.h"

namespace regtweak {

class OwnedName {
public:
    // Takes name, waiting up to waitMs for whoever holds it to let go. Nothing when a copy of the program
    // still holds it (this one included). Throws EUserTargetError, with a message that says so, when
    // something that is not a copy holds the name (an object of another type, a mutex the program may not
    // open, a held mutex without the copies' mark), or when the name cannot be made at all.
    static std::optional<OwnedName> Take(const ProgramNamespace& names, std::wstring_view name,
                                         DWORD waitMs = 0);

    OwnedName(OwnedName&& other) noexcept = default;
    OwnedName& operator=(OwnedName&&) = delete;
    OwnedName(const OwnedName&) = delete;
    OwnedName& operator=(const OwnedName&) = delete;
    // Lets go of the name; on the thread that took it, as a mutex requires.
    ~OwnedName();

private:
    OwnedName(std::wstring name, UniqueKernelHandle mutex)
        : name_(std::move(name)), mutex_(std::move(mutex)) {}

    std::wstring name_;
    UniqueKernelHandle mutex_;
};

// This process's namespace (ThisProcessNamespace); throws EUserTargetError, with the system's reason,
// when it cannot be made.
const ProgramNamespace& ProgramNames();

}  // namespace regtweak
