#pragma once
// The owned kinds of Windows handle the platform layer and its tests open, one line each.

#include <windows.h>

#include "platform/unique_handle.h"

namespace regtweak {

using UniqueKey = UniqueHandle<HKEY, &::RegCloseKey>;
using UniqueKernelHandle =
    UniqueHandle<HANDLE, &::CloseHandle>;          // tokens and the like; never INVALID_HANDLE_VALUE
using UniqueSid = UniqueHandle<PSID, &::FreeSid>;  // from AllocateAndInitializeSid
using UniqueLocal = UniqueHandle<HLOCAL, &::LocalFree>;

}  // namespace regtweak
