#pragma once
// A screen reader's side of the check lists' accessible object, in this process: the object asked of a
// list exactly as a client asks for it, and child ids as clients pass them.

#include <windows.h>

#include <oleacc.h>

#include "app/win32/com_ptr.h"
#include "app/win32/system_library.h"

namespace regtweak::test {

// The list's answer to WM_GETOBJECT for its client area: a reference only ObjectFromLresult can claim.
inline LRESULT AnswerOf(HWND list) {
    return SendMessageW(list, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
}

// The object an answer stands for, as a client claims it; null when it cannot be had.
inline ComPtr<IAccessible> ClaimAnswer(LRESULT answer, HRESULT* result = nullptr) {
    IAccessible* object = nullptr;
    const auto objectFromLresult =
        AccessibilityLibrary().Get<decltype(ObjectFromLresult)>("ObjectFromLresult");
    const HRESULT claimed =
        answer > 0 ? objectFromLresult(answer, IID_IAccessible, 0, reinterpret_cast<void**>(&object))
                   : E_FAIL;
    if (result != nullptr) *result = claimed;
    return FAILED(claimed) ? nullptr : ComPtr<IAccessible>(object);
}

// The object exactly as a client in this process receives it from the list's own window procedure.
inline ComPtr<IAccessible> ObjectOf(HWND list) {
    return ClaimAnswer(AnswerOf(list));
}

inline VARIANT Child(long id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

}  // namespace regtweak::test
