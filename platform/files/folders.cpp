#include "platform/files/folders.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/files/full_path.h"
#include "platform/text/system_message.h"

namespace regtweak {

bool IsFolder(std::string_view path) {
    const DWORD attributes = GetFileAttributesW(Win32FilePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeFolder(std::string_view path) {
    if (CreateDirectoryW(Win32FilePath(path).c_str(), nullptr)) return;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && IsFolder(path)) return;
    throw std::runtime_error("Не удалось создать папку \"" + std::string(path) +
                             "\": " + SystemMessage(error));
}

}  // namespace regtweak
