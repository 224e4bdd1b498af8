#include "app/batch/batch_report.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/files/full_path.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

UniqueKernelHandle Owned(HANDLE handle) {
    return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool IsUsable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// WriteConsoleW is the one way Cyrillic reaches a console whatever its code page.
void WriteToConsole(HANDLE console, std::string_view text) {
    const std::wstring wide = Widen(text);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool WriteBytes(HANDLE file, std::string_view text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
           written == text.size();
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out + "\r\n";
}

std::string LocalTimeNow() {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    SYSTEMTIME local{};
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    FILETIME utcFile{};
    FILETIME localFile{};
    SystemTimeToFileTime(&utc, &utcFile);
    SystemTimeToFileTime(&local, &localFile);
    const auto ticks = [](const FILETIME& t) {
        return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                      t.dwLowDateTime);
    };
    // Both times come from one reading, so the difference is the offset itself, in 100 ns.
    const long long offset = (ticks(localFile) - ticks(utcFile)) / (10'000'000LL * 60);
    return IsoLocalTime({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                         static_cast<int>(offset)});
}

std::string ThisComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) return "?";
    return Narrow(std::wstring_view(name, size));
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

OpenedLog OpenLogFile(const std::wstring& win32Path) {
    OpenedLog opened;
    // Appending only: each write goes to the end as one piece, also when other machines append to the
    // same file on a share meanwhile. FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or a junction
    // itself, never what it points to, so the attributes below tell it apart.
    opened.file = Owned(CreateFileW(win32Path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!opened.file) {
        opened.error = GetLastError();
        return opened;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(opened.file.get(), &information)) {
        opened.error = GetLastError();
        opened.file.reset();
        return opened;
    }
    opened.attributes = information.dwFileAttributes;
    opened.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return opened;
}

std::string IsoLocalTime(const LocalTime& t) {
    const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

std::string LogLines(std::string_view prefix, std::string_view text) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        out += std::string(prefix) + std::string(text.substr(start, end - start)) + "\r\n";
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

BatchReport::BatchReport() {
    // Fails when the starter has no console (a service, a management agent); a redirected handle is
    // written all the same.
    attached_ = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
}

BatchReport::~BatchReport() {
    if (attached_) FreeConsole();
}

bool BatchReport::HasConsole() const {
    return attached_ || IsUsable(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::string BatchReport::OpenLog(const std::string& fullPath, const LogSystem& system) {
    OpenedLog opened = system.open(Win32FilePath(fullPath));
    const std::string named = "Журнал \"" + fullPath + "\" не открыт: ";
    if (!opened.file) return named + SystemMessage(opened.error);
    if (opened.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return named +
               "это точка повторной обработки (символическая ссылка или соединение), а журнал через неё "
               "не пишется.";
    if (opened.attributes & FILE_ATTRIBUTE_DIRECTORY) return named + "это папка.";
    if (opened.size == 0 && !WriteBytes(opened.file.get(), kByteOrderMark))
        return named + SystemMessage(GetLastError());
    log_ = std::move(opened.file);
    now_ = system.now ? system.now : std::function<std::string()>(&LocalTimeNow);
    computer_ = system.computer.empty() ? ThisComputerName() : system.computer;
    return {};
}

void BatchReport::ToConsole(std::string_view text) {
    const std::string line = WithCrLf(text);
    // A handle the starter redirected (a management agent's pipe, a file) gets the bytes as they are.
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsUsable(given) && !IsConsole(given)) {
        WriteBytes(given, line);
        return;
    }
    // A Windows program's own standard handles need not name the console it attached to: its screen
    // buffer does.
    if (attached_) {
        const UniqueKernelHandle console =
            Owned(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
        if (console) {
            WriteToConsole(console.get(), line);
            return;
        }
    }
    if (IsConsole(given)) WriteToConsole(given, line);
}

void BatchReport::Say(std::string_view text) {
    ToConsole(text);
    if (log_) WriteBytes(log_.get(), LogLines(now_() + " " + computer_ + " ", text));
}

}  // namespace regtweak
