#pragma once
// COM entered on this thread for as long as the scope lives; a thread already in another apartment model
// is fine. ole32 is reached through ComLibrary, so the program does not import it.

#include <objbase.h>

#include "app/win32/system_library.h"

namespace regtweak {

class ComScope {
public:
    // Both functions are looked up first, so that ending the scope cannot fail.
    ComScope()
        : uninitialize_(ComLibrary().Get<decltype(CoUninitialize)>("CoUninitialize")),
          initialized_(SUCCEEDED(ComLibrary().Get<decltype(CoInitializeEx)>("CoInitializeEx")(
              nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialized_) uninitialize_();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    decltype(CoUninitialize)* uninitialize_;
    bool initialized_;
};

// COM on this thread from the first call to the end of the program. A screen reader's requests come at
// any time while the window lives, and the objects handed to it may be called until the process ends.
inline void StayInCom() {
    static const ComScope scope;
}

}  // namespace regtweak
