#include "platform/files/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/file_calls.h"
#include "platform/files/full_path.h"
#include "platform/files/in_use_retry.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

[[noreturn]] void ThrowError(DWORD error) {
    throw std::runtime_error(SystemMessage(error));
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
    TemporaryFile(FileCalls& calls, const std::wstring& folder) : calls_(calls) {
        if (const DWORD error = calls_.MakeTemporary(folder, kTemporaryFilePrefix, path_)) {
            path_.clear();
            ThrowError(error);
        }
    }
    ~TemporaryFile() {
        if (!path_.empty()) calls_.Delete(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& Path() const { return path_; }
    void Release() { path_.clear(); }

private:
    FileCalls& calls_;
    std::wstring path_;
};

// Windows refuses to replace a read-only file; Wine replaces it. Asking first gives the user the same
// answer everywhere, and before any temporary file exists.
void RefuseReadOnlyTarget(DWORD attributes) {
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ThrowError(ERROR_ACCESS_DENIED);
    }
}

// A file open in another program cannot be replaced or deleted, and Windows says so as access denied
// (Wine 8 too, whatever the other program shares); for a folder or a read-only file that answer is final.
bool IsFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

// What the replaced file's descriptor holds that the new file must keep. A rename would give the new file
// the temporary file's descriptor, inherited from the folder; so the old one is put on the temporary file
// before it takes the old one's place.
struct KeptSecurity {
    SECURITY_INFORMATION parts = 0;
    std::vector<std::uint8_t> descriptor;
};

constexpr SECURITY_INFORMATION kKeptParts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                            DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION;
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::optional<KeptSecurity> SecurityOf(FileCalls& calls, const std::wstring& target) {
    KeptSecurity kept{kKeptParts, {}};
    DWORD error = calls.ReadSecurity(target, kept.parts, kept.descriptor);
    if (error == ERROR_PRIVILEGE_NOT_HELD) {
        // The audit entries need SeSecurityPrivilege to be read; without it they stay as the folder gives.
        kept.parts &= ~SACL_SECURITY_INFORMATION;
        error = calls.ReadSecurity(target, kept.parts, kept.descriptor);
    }
    // A volume that keeps no security (FAT, a network share without it) has none to keep.
    if (error == ERROR_NOT_SUPPORTED) return std::nullopt;
    if (error != 0) ThrowError(error);
    return kept;
}

void PutSecurity(FileCalls& calls, const std::wstring& file, KeptSecurity kept) {
    for (;;) {
        const DWORD error = calls.WriteSecurity(file, kept.parts, kept.descriptor);
        if (error == 0 || error == ERROR_NOT_SUPPORTED) return;
        if ((error == ERROR_INVALID_OWNER || error == ERROR_PRIVILEGE_NOT_HELD) &&
            (kept.parts & OWNER_SECURITY_INFORMATION)) {
            // Only a token with SeRestorePrivilege may name another owner: the writer becomes the owner,
            // as with any file saved by a rename, and the permissions and group stay.
            kept.parts &= ~OWNER_SECURITY_INFORMATION;
            continue;
        }
        ThrowError(error);
    }
}

void KeepWhatTheTargetHas(FileCalls& calls, const std::wstring& target, DWORD attributes,
                          const std::wstring& temporary) {
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    const std::optional<KeptSecurity> security = SecurityOf(calls, target);
    // Attributes first: the permissions put on next may deny this program the right to change them.
    const DWORD kept = attributes & kKeptAttributes;
    if (const DWORD error = calls.SetAttributes(temporary, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL))
        ThrowError(error);
    if (security) PutSecurity(calls, temporary, *security);
}

class SystemCalls final : public FileCalls {
public:
    // GetTempFileNameW takes no folder longer than MAX_PATH: the name is made here, and made new.
    DWORD MakeTemporary(const std::wstring& folder, const wchar_t* prefix, std::wstring& path) override {
        static std::atomic<unsigned> counter{0};
        const std::wstring stem = folder + (folder.ends_with(L'\\') ? L"" : L"\\") + prefix +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount());
        for (int attempt = 0;; ++attempt) {
            std::wstring name = stem + L"-" + std::to_wstring(++counter) + L".tmp";
            const HANDLE made = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (made != INVALID_HANDLE_VALUE) {
                CloseHandle(made);
                path = std::move(name);
                return 0;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS || attempt == 100) return error;
        }
    }
    DWORD WriteWhole(const std::wstring& path,
                     std::span<const std::span<const std::uint8_t>> pieces) override {
        UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            return GetLastError();
        }
        for (std::span<const std::uint8_t> bytes : pieces) {
            while (!bytes.empty()) {
                DWORD written = 0;
                const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
                if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) return GetLastError();
                bytes = bytes.subspan(written);
            }
        }
        // On disk before the rename: after a power cut the target is the old file or the whole new one.
        return FlushFileBuffers(file.get()) ? 0 : GetLastError();
    }
    DWORD Attributes(const std::wstring& path) override { return GetFileAttributesW(path.c_str()); }
    DWORD SetAttributes(const std::wstring& path, DWORD attributes) override {
        return SetFileAttributesW(path.c_str(), attributes) ? 0 : GetLastError();
    }
    DWORD ReadSecurity(const std::wstring& path, SECURITY_INFORMATION parts,
                       std::vector<std::uint8_t>& descriptor) override {
        DWORD needed = 0;
        descriptor.assign(256, 0);
        while (!GetFileSecurityW(path.c_str(), parts, descriptor.data(),
                                 static_cast<DWORD>(descriptor.size()), &needed)) {
            const DWORD error = GetLastError();
            if (error != ERROR_INSUFFICIENT_BUFFER || needed <= descriptor.size()) return error;
            descriptor.assign(needed, 0);
        }
        return 0;
    }
    DWORD WriteSecurity(const std::wstring& path, SECURITY_INFORMATION parts,
                        const std::vector<std::uint8_t>& descriptor) override {
        std::vector<std::uint8_t> copy = descriptor;  // SetFileSecurityW takes a non-const descriptor
        return SetFileSecurityW(path.c_str(), parts, copy.data()) ? 0 : GetLastError();
    }
    DWORD Move(const std::wstring& from, const std::wstring& to) override {
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? 0
                   : GetLastError();
    }
    DWORD Delete(const std::wstring& path) override { return DeleteFileW(path.c_str()) ? 0 : GetLastError(); }
};

}  // namespace

void WriteFileAtomically(std::string_view path, std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> whole[] = {bytes};
    WriteFileAtomicallyInPieces(path, whole);
}

FileCalls& SystemFileCalls() {
    static SystemCalls calls;
    return calls;
}

void WriteFileAtomicallyInPieces(std::string_view path,
                                 std::span<const std::span<const std::uint8_t>> pieces) {
    WriteFileAtomicallyInPieces(path, pieces, SystemFileCalls());
}

void WriteFileAtomicallyInPieces(std::string_view path, std::span<const std::span<const std::uint8_t>> pieces,
                                 FileCalls& calls) {
    const std::wstring target = Win32FilePath(path);
    const DWORD attributes = calls.Attributes(target);
    RefuseReadOnlyTarget(attributes);
    TemporaryFile temporary(calls, FolderOf(target));
    if (const DWORD error = calls.WriteWhole(temporary.Path(), pieces)) ThrowError(error);
    KeepWhatTheTargetHas(calls, target, attributes, temporary.Path());
    const std::uint32_t error = RetryWhileInUse(
        [&]() -> std::uint32_t { return calls.Move(temporary.Path(), target); },
        [&](std::uint32_t code) {
            return IsSharingError(code) || (code == ERROR_ACCESS_DENIED && IsFile(calls.Attributes(target)));
        });
    if (error != 0) ThrowError(error);
    temporary.Release();
}

void DeleteFileIfPresent(std::string_view path) {
    const std::wstring target = Win32FilePath(path);
    const std::uint32_t error = RetryWhileInUse(
        [&]() -> std::uint32_t { return DeleteFileW(target.c_str()) ? 0 : GetLastError(); },
        [&](std::uint32_t code) {
            return IsSharingError(code) ||
                   (code == ERROR_ACCESS_DENIED && IsFile(GetFileAttributesW(target.c_str())));
        });
    if (error != 0 && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ThrowError(error);
}

void RemoveLeftoverTemporaryFiles(std::string_view folder) noexcept {
    try {
        const std::wstring base = Win32FilePath(folder) + L"\\";
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((base + kTemporaryFilePrefix + L"*.tmp").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((base + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    } catch (...) {
        // Only the space they take is lost; the next write tries again.
    }
}

}  // namespace regtweak
