#include "platform/policy/win32/policy_file_system.h"

#include <windows.h>

#include <stdexcept>

#include "platform/files/atomic_file.h"
#include "platform/files/file_contents.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

[[noreturn]] void ThrowError(DWORD error) {
    throw std::runtime_error(SystemMessage(error));
}

class SystemFiles final : public PolicyFileSystem {
public:
    std::optional<std::vector<std::uint8_t>> Read(const std::string& path) override {
        return ReadFileIfPresent(path);
    }
    void Write(const std::string& path, std::span<const std::uint8_t> bytes) override {
        WriteFileAtomically(path, bytes);
    }
    void Remove(const std::string& path) override { DeleteFileIfPresent(path); }
    bool MakeFolder(const std::string& path, bool hidden) override {
        const std::wstring folder = Widen(path);
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_ALREADY_EXISTS) return false;
            ThrowError(error);
        }
        if (hidden && !SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN)) {
            const DWORD error = GetLastError();
            RemoveDirectoryW(folder.c_str());
            ThrowError(error);
        }
        return true;
    }
    void RemoveFolder(const std::string& path) override {
        if (!RemoveDirectoryW(Widen(path).c_str())) ThrowError(GetLastError());
    }
    void RemoveLeftovers(const std::string& folder) noexcept override {
        RemoveLeftoverTemporaryFiles(folder);
    }
};

}  // namespace

PolicyFileSystem& SystemPolicyFiles() {
    static SystemFiles files;
    return files;
}

}  // namespace regtweak
