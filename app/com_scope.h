#pragma once
// COM entered on this thread for as long as the scope lives; a thread already in another apartment model
// is fine. ole32 is reached through ComLibrary, so the program does not import it.

#include <objbase.h>

#include "app/system_library.h"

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

}  // namespace regtweak
