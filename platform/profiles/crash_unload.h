#pragma once
// The process's own mounts unloaded when it is about to end on a fault: an unhandled exception, a call
// of std::terminate or an abort. Left mounted, a hive stays so until the program's next start, and its
// owner's logon before then gets a temporary profile.
//
// The handlers run in a process that may be broken anywhere, its heap or a lock taken by the faulting
// thread included: they allocate nothing and take no lock. The mounts are a fixed table of names and
// root keys, claimed and released with atomics, and the handlers call RegUnLoadKeyW directly.

#include <windows.h>

#include <string_view>

namespace regtweak {

// A mount's place in the table; -1 when the table is full (the next start's sweep then unloads it).
using CrashMountSlot = int;

// Records a mount just made and puts the handlers in place (once per process). Never throws.
CrashMountSlot RecordMount(std::wstring_view mountName) noexcept;
// The mount's root key as its owner holds it now, closed by the handlers before they unload; null
// while it holds none.
void RecordMountRoot(CrashMountSlot slot, HKEY root) noexcept;
// The mount is gone: the handlers leave it alone.
void ForgetMount(CrashMountSlot slot) noexcept;

// What the handlers do: closes each recorded root and unloads each recorded mount, forgetting those that
// unloaded. Safe in a process that is ending on a fault.
void UnloadRecordedMounts() noexcept;

}  // namespace regtweak
