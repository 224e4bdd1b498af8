#pragma once
// The program without a window: /apply:<file>, /restore:<file> and /save:<path> for the tools that run
// commands on many machines, /? and /help, and every start the program refuses before any window. The
// exit status says how it went: 0 everything written and read back, 1 writing failed (what was already
// written is said), 2 the command line, the session, the log, the target or the file refused, nothing
// written.

#include <functional>
#include <optional>
#include <string>

#include "app/batch/batch_report.h"
#include "app/start/command_line.h"
#include "app/start/session_answer.h"
#include "app/start/start_target.h"
#include "app/win32/windows_version.h"
#include "platform/security/win32_file_security.h"

namespace regtweak {

inline constexpr int kBatchDone = 0;
inline constexpr int kBatchWriteFailed = 1;
inline constexpr int kBatchRefused = 2;

// What the run needs of the system; the program passes the real ones, a test its own.
struct BatchSystem {
    StartSystem start;
    std::function<bool()> runsAsLocalSystem;
    // Empty: a session somebody can answer.
    std::function<SessionFacts()> session;
    // Asked only as SYSTEM, for every file read and for the log (full paths).
    std::function<FileSecurityAnswer(const std::string&)> fileSecurity = &ReadFileSecurity;
    std::function<std::string(const std::string&)> accountName = &AccountNameOfSid;
    // The Windows the settings are written for: a setting Microsoft documents as ineffective there is
    // named when it is written on.
    std::function<WindowsVersion()> windowsVersion = &RunningWindowsVersion;
    LogSystem log;
    // The program's message dialog, for /? started without a console.
    std::function<void(const std::string&)> showMessage;
    // Every message, besides the console and the log; a test reads them here.
    std::function<void(const std::string&)> said;
};

// Nothing when the command line asks for the window and somebody can answer it; otherwise the exit
// status of the run.
std::optional<int> RunWithoutWindow(const ParsedCommandLine& parsed, const BatchSystem& system);

}  // namespace regtweak
