#pragma once
// The system calls a whole-file write makes (atomic_file.h), each answering a Win32 error code (0 for
// success). The program uses the system's own; a test stands in for a file system that keeps a
// security descriptor per file as Windows does, which Wine's files do not.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace regtweak {

class FileCalls {
public:
    virtual ~FileCalls() = default;
    FileCalls() = default;
    FileCalls(const FileCalls&) = delete;
    FileCalls& operator=(const FileCalls&) = delete;
    FileCalls(FileCalls&&) = delete;
    FileCalls& operator=(FileCalls&&) = delete;

    // A new empty file in the folder, its name the prefix, then digits, then ".tmp" (its security the
    // folder's inherited one), and its path.
    virtual DWORD MakeTemporary(const std::wstring& folder, const wchar_t* prefix, std::wstring& path) = 0;
    // CreateFileW over the file, then every piece, then FlushFileBuffers.
    virtual DWORD WriteWhole(const std::wstring& path,
                             std::span<const std::span<const std::uint8_t>> pieces) = 0;
    // GetFileAttributesW: INVALID_FILE_ATTRIBUTES when there is no such file or folder.
    virtual DWORD Attributes(const std::wstring& path) = 0;
    virtual DWORD SetAttributes(const std::wstring& path, DWORD attributes) = 0;
    // GetFileSecurityW and SetFileSecurityW: the parts of the descriptor `parts` names, self-relative.
    virtual DWORD ReadSecurity(const std::wstring& path, SECURITY_INFORMATION parts,
                               std::vector<std::uint8_t>& descriptor) = 0;
    virtual DWORD WriteSecurity(const std::wstring& path, SECURITY_INFORMATION parts,
                                const std::vector<std::uint8_t>& descriptor) = 0;
    // MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: the file keeps its own
    // descriptor under its new name, as a rename on Windows does.
    virtual DWORD Move(const std::wstring& from, const std::wstring& to) = 0;
    virtual DWORD Delete(const std::wstring& path) = 0;
};

// The system's own calls.
FileCalls& SystemFileCalls();

}  // namespace regtweak
