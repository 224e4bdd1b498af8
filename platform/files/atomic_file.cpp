#include "platform/files/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/files/full_path.h"
#include "platform/files/in_use_retry.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

[[noreturn]] void ThrowLastError() {
    throw std::runtime_error(SystemMessage(GetLastError()));
}

// The temporary file must live in the target's folder: a rename across volumes would copy, and the
// copy could fail halfway.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    if (slash == 0 || path[slash - 1] == L':') return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

// Deletes the temporary file unless the rename has taken it over.
class TemporaryFile {
public:
    // GetTempFileNameW takes no folder longer than MAX_PATH: the name is made here, and made new.
    explicit TemporaryFile(const std::wstring& folder) {
        static std::atomic<unsigned> counter{0};
        const std::wstring stem = folder + (folder.ends_with(L'\\') ? L"" : L"\\") + L"rgt" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount());
        for (int attempt = 0;; ++attempt) {
            std::wstring name = stem + L"-" + std::to_wstring(++counter) + L".tmp";
            const HANDLE made = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (made != INVALID_HANDLE_VALUE) {
                CloseHandle(made);
                path_ = std::move(name);
                return;
            }
            if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100) ThrowLastError();
        }
    }
    ~TemporaryFile() {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& Path() const { return path_; }
    void Release() { path_.clear(); }

private:
    std::wstring path_;
};

void WriteAll(const std::wstring& path, std::span<const std::span<const std::uint8_t>> pieces) {
    UniqueKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        ThrowLastError();
    }
    for (std::span<const std::uint8_t> bytes : pieces) {
        while (!bytes.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
            if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) ThrowLastError();
            bytes = bytes.subspan(written);
        }
    }
    // On disk before the rename: after a power cut the target is the old file or the whole new one.
    if (!FlushFileBuffers(file.get())) ThrowLastError();
}

// Windows refuses to replace a read-only file; Wine replaces it. Asking first gives the user the same
// answer everywhere, and before any temporary file exists.
void RefuseReadOnlyTarget(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw std::runtime_error(SystemMessage(ERROR_ACCESS_DENIED));
    }
}

// A file open in another program cannot be replaced or deleted, and Windows says so as access denied
// (Wine 8 too, whatever the other program shares); for a folder or a read-only file that answer is final.
bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

}  // namespace

void WriteFileAtomically(std::string_view path, std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> whole[] = {bytes};
    WriteFileAtomicallyInPieces(path, whole);
}

void WriteFileAtomicallyInPieces(std::string_view path,
                                 std::span<const std::span<const std::uint8_t>> pieces) {
    const std::wstring target = Win32FilePath(path);
    RefuseReadOnlyTarget(target);
    TemporaryFile temporary(FolderOf(target));
    WriteAll(temporary.Path(), pieces);
    const std::uint32_t error = RetryWhileInUse(
        [&]() -> std::uint32_t {
            return MoveFileExW(temporary.Path().c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                       ? 0
                       : GetLastError();
        },
        [&](std::uint32_t code) {
            return IsSharingError(code) || (code == ERROR_ACCESS_DENIED && IsFile(target));
        });
    if (error != 0) throw std::runtime_error(SystemMessage(error));
    temporary.Release();
}

void DeleteFileIfPresent(std::string_view path) {
    const std::wstring target = Win32FilePath(path);
    const std::uint32_t error =
        RetryWhileInUse([&]() -> std::uint32_t { return DeleteFileW(target.c_str()) ? 0 : GetLastError(); },
                        [&](std::uint32_t code) {
                            return IsSharingError(code) || (code == ERROR_ACCESS_DENIED && IsFile(target));
                        });
    if (error != 0 && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        throw std::runtime_error(SystemMessage(error));
}

}  // namespace regtweak
