#include "app/win32/system_library.h"

#include <stdexcept>

#include "app/win32/newer_system_functions.h"
#include "platform/text/system_message.h"

namespace regtweak {

FARPROC SystemLibrary::Address(const char* name) {
    if (!module_) {
        module_.reset(LoadSystem32Library(fileName_));
        if (!module_) throw std::runtime_error(SystemMessage(GetLastError()));
    }
    const FARPROC address = GetProcAddress(module_.get(), name);
    if (address == nullptr) throw std::runtime_error(SystemMessage(GetLastError()));
    return address;
}

SystemLibrary& CommonDialogLibrary() {
    static SystemLibrary library(L"comdlg32.dll");
    return library;
}

SystemLibrary& ComLibrary() {
    static SystemLibrary library(L"ole32.dll");
    return library;
}

SystemLibrary& AccessibilityLibrary() {
    static SystemLibrary library(L"oleacc.dll");
    return library;
}

SystemLibrary& OleAutomationLibrary() {
    static SystemLibrary library(L"oleaut32.dll");
    return library;
}

SystemLibrary& SessionLibrary() {
    static SystemLibrary library(L"wtsapi32.dll");
    return library;
}

}  // namespace regtweak
