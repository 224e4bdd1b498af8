#pragma once
// Where a run without a window says what it did: the console it was started from, when there is one,
// and a log file, when /log names one. Never a message box: a management agent running as SYSTEM has
// nobody to click it.
//
// The log is for whoever owns the agent: many machines may append to one file on a share, so every line
// starts with the local time in ISO 8601 with its offset from UTC (2027-01-04T05:30:00+03:00) and the
// computer's name. A new log starts with a UTF-8 byte-order mark, so Windows PowerShell 5.1 and `type`
// read its Cyrillic. It is never opened through a reparse point (a link a user planted there).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32_handles.h"

namespace regtweak {

// A log file as the system opened it: the handle, or the error; what the handle is.
struct OpenedLog {
    UniqueKernelHandle file;
    std::uint32_t error = 0;
    std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_*
    std::uint64_t size = 0;
};

// Opens (or makes) the log for appending, at the link itself when the path is a reparse point.
OpenedLog OpenLogFile(const std::wstring& win32Path);

// What the log needs of the system; the program passes the real ones, a test its own.
struct LogSystem {
    std::function<OpenedLog(const std::wstring&)> open = &OpenLogFile;
    std::function<std::string()> now;  // empty: the local time now
    std::string computer;              // empty: this computer's name
};

struct LocalTime {
    int year, month, day, hour, minute, second;
    int offsetMinutes;  // local time minus UTC
};
// "2027-01-04T05:30:00+03:00"
std::string IsoLocalTime(const LocalTime& time);

// The text as the log holds it: each line after the prefix "<time> <computer> ", ended with CR LF.
std::string LogLines(std::string_view prefix, std::string_view text);

class BatchReport {
public:
    // Attaches to the parent's console.
    BatchReport();
    ~BatchReport();
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;
    BatchReport(BatchReport&&) = delete;
    BatchReport& operator=(BatchReport&&) = delete;

    // Opens the log named by its full path; empty when it is open, otherwise why it is not (said
    // nowhere yet: the caller ends the run).
    std::string OpenLog(const std::string& fullPath, const LogSystem& system);

    // One message, one or more lines, to the console and the log; written at once, so a crash afterwards
    // loses nothing said.
    void Say(std::string_view text);
    // To the console only: what must not go into a log that cannot be used.
    void ToConsole(std::string_view text);
    // Whether anything written reaches a console or an output the starter reads.
    bool HasConsole() const;

private:
    bool attached_ = false;
    UniqueKernelHandle log_;
    std::function<std::string()> now_;
    std::string computer_;
};

}  // namespace regtweak
