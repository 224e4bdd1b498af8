#include "app/batch/batch_report.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/win32_text.h"

namespace regtweak {
namespace {

UniqueKernelHandle Owned(HANDLE handle) {
    return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// WriteConsoleW is the one way Cyrillic reaches a console whatever its code page.
void WriteToConsole(HANDLE console, std::string_view text) {
    const std::wstring wide = Widen(text);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

void WriteBytes(HANDLE file, std::string_view text) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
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

}  // namespace

BatchReport::BatchReport(std::optional<std::string> logPath) : logPath_(std::move(logPath)) {
    // A handle the starter gave (a pipe of a management agent, a redirected file) is written as it is;
    // otherwise the console of the command prompt that started the program.
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (given == nullptr || given == INVALID_HANDLE_VALUE)
        attached_ = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
}

BatchReport::~BatchReport() {
    if (attached_) FreeConsole();
}

void BatchReport::ToConsole(std::string_view text) {
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsConsole(given)) {
        WriteToConsole(given, text);
        return;
    }
    if (given != nullptr && given != INVALID_HANDLE_VALUE) {
        WriteBytes(given, text);
        return;
    }
    if (!attached_) return;
    const UniqueKernelHandle console =
        Owned(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr));
    if (console) WriteToConsole(console.get(), text);
}

void BatchReport::Say(std::string_view text) {
    const std::string line = WithCrLf(text);
    ToConsole(line);
    if (!logPath_) return;
    const UniqueKernelHandle log =
        Owned(CreateFileW(Widen(*logPath_).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) {
        std::string failed =
            "Не удалось открыть журнал \"" + *logPath_ + "\"; сообщения идут только на консоль.";
        logPath_.reset();
        ToConsole(WithCrLf(failed));
        return;
    }
    WriteBytes(log.get(), line);
}

}  // namespace regtweak
