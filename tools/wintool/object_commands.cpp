#include "tools/wintool/object_commands.h"

#include <windows.h>

#include <cstdio>

namespace wintool {

int HoldObject(const std::wstring& kind, const std::wstring& name, double seconds) {
    // Made with the default security of the process, as any program would make it.
    HANDLE object = kind == L"mutex" ? CreateMutexW(nullptr, TRUE, name.c_str())
                                     : CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (object == nullptr) {
        std::fprintf(stderr, "cannot make %ls: error %lu\n", name.c_str(), GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds * 1000.0));
    CloseHandle(object);
    return 0;
}

}  // namespace wintool
