#include "app/batch/batch_report.h"

#include <windows.h>

#include <string>
#include <utility>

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
    // Fails when the starter has no console (a service, a management agent); a redirected handle is
    // written all the same.
    attached_ = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
}

BatchReport::~BatchReport() {
    if (attached_) FreeConsole();
}

void BatchReport::ToConsole(std::string_view text) {
    // A handle the starter redirected (a management agent's pipe, a file) gets the bytes as they are.
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (given != nullptr && given != INVALID_HANDLE_VALUE && !IsConsole(given)) {
        WriteBytes(given, text);
        return;
    }
    // A Windows program's own standard handles need not name the console it attached to: its screen
    // buffer does.
    if (attached_) {
        const UniqueKernelHandle console =
            Owned(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
        if (console) {
            WriteToConsole(console.get(), text);
            return;
        }
    }
    if (IsConsole(given)) WriteToConsole(given, text);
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
