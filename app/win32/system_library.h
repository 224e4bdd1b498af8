#pragma once
// System DLLs the program needs only when a dialog opens, OK is pressed or a screen reader first asks for
// the window.
// Importing the common dialogs, COM and accessibility makes every start load them and what they pull in
// (shell32, winspool, rpcrt4, combase): about a third of the time to the first window under Wine. They
// are loaded from System32 on first use instead and kept until the program ends, since a dialog or a
// screen reader can leave work behind in them.

#include <windows.h>

#include "platform/unique_handle.h"

namespace regtweak {

class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* fileName) : fileName_(fileName) {}

    // The library's export of that name, typed as Function (e.g. decltype(GetOpenFileNameW)). Throws with
    // the system's message when the library or the export cannot be found.
    template <typename Function>
    Function* Get(const char* name) {
        // Through void(*)(), the generic function pointer type, which any function pointer converts from
        // and back without a warning about incompatible types.
        return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(Address(name)));
    }

private:
    FARPROC Address(const char* name);

    using UniqueModule = UniqueHandle<HMODULE, &::FreeLibrary>;
    const wchar_t* fileName_;
    UniqueModule module_;
};

// Each loaded once for the whole program.
SystemLibrary& CommonDialogLibrary();   // comdlg32.dll
SystemLibrary& ComLibrary();            // ole32.dll
SystemLibrary& AccessibilityLibrary();  // oleacc.dll
SystemLibrary& OleAutomationLibrary();  // oleaut32.dll, for the texts an accessible object hands out
SystemLibrary&
SessionLibrary();  // wtsapi32.dll, asked whose the session is only at OK and in the user dialog

}  // namespace regtweak
