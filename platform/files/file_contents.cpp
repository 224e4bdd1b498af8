#include "platform/files/file_contents.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/files/full_path.h"
#include "platform/files/in_use_retry.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {

namespace {

std::string LimitText(std::uint64_t limit) {
    std::string bytes = std::to_string(limit) + " байт";
    if (limit % (std::uint64_t{1} << 20) != 0) return bytes;
    return std::to_string(limit >> 20) + " МиБ (" + bytes + ")";
}

}  // namespace

FileTooLarge::FileTooLarge(std::uint64_t size, std::uint64_t limit)
    : std::runtime_error("в нём " + std::to_string(size) + " байт, а программа читает файлы не больше " +
                         LimitText(limit)),
      size(size),
      limit(limit) {}

std::optional<std::vector<std::uint8_t>> ReadFileIfPresent(std::string_view path, std::uint64_t limit) {
    // Other programs may hold the file open for writing (the policy editor keeps its files open while
    // it runs); sharing everything lets the program read what is on disk now. One that shares nothing
    // (a program saving it) is waited for a moment.
    const std::wstring wide = Win32FilePath(path);
    UniqueKernelHandle file;
    const std::uint32_t error = RetryWhileInUse([&]() -> std::uint32_t {
        file.reset(CreateFileW(wide.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() != INVALID_HANDLE_VALUE) return 0;
        const DWORD failure = GetLastError();
        file.release();
        return failure;
    });
    if (error != 0) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
        throw std::runtime_error(SystemMessage(error));
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) throw std::runtime_error(SystemMessage(GetLastError()));
    // Before the buffer is made: a file's size is no reason to run out of memory.
    if (static_cast<std::uint64_t>(size.QuadPart) > limit)
        throw FileTooLarge(static_cast<std::uint64_t>(size.QuadPart), limit);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr))
            throw std::runtime_error(SystemMessage(GetLastError()));
        if (read == 0) break;  // the file shrank while it was read
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace regtweak
