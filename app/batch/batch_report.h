#pragma once
// Where a run without a window says what it did: the console it was started from, when there is one,
// and a log file, when /log names one. Never a message box: a management agent running as SYSTEM has
// nobody to click it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32_handles.h"

namespace regtweak {

class BatchReport {
public:
    // Attaches to the parent's console; a log that cannot be opened is said on the console and left out.
    explicit BatchReport(std::optional<std::string> logPath);
    ~BatchReport();
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;
    BatchReport(BatchReport&&) = delete;
    BatchReport& operator=(BatchReport&&) = delete;

    // One message, one or more lines; written at once, so a crash afterwards loses nothing said.
    void Say(std::string_view text);

private:
    void ToConsole(std::string_view text);
    std::optional<std::string> logPath_;
    bool attached_ = false;
};

}  // namespace regtweak
