// wintool: what a program under Wine shows and what the registry holds, printed as UTF-8 lines for the
// run script and the end-to-end tests. Exit status 0 done, 1 not found, timed out or failed, 2 bad usage.

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "tools/wintool/clipboard_command.h"
#include "tools/wintool/credential_command.h"
#include "tools/wintool/hive_commands.h"
#include "tools/wintool/key_security.h"
#include "tools/wintool/object_commands.h"
#include "tools/wintool/registry_commands.h"
#include "tools/wintool/text.h"
#include "tools/wintool/window_commands.h"

namespace {

constexpr char kUsage[] =
    "usage: wintool COMMAND ARGS\n"
    "  wait-window TITLE SECONDS          wait until a top-level window with that title is visible\n"
    "  texts TITLE                        one line per control of that window:\n"
    "                                       window|class|0|visible|enabled|x,y,w,h|title  (client area, "
    "screen)\n"
    "                                       control|class|id|visible|enabled|x,y,w,h|text  (client coords)\n"
    "                                       item|index|data|selected|x,y,w,h|text  (entries of a list box;\n"
    "                                         the row in the window's client coords)\n"
    "                                       focus|class|id\n"
    "  message-box TITLE SECONDS          wait for a dialog (#32770) with that caption, print its text\n"
    "  press-button TITLE BUTTON-TEXT     click a button of that window ('&' ignored)\n"
    "  close TITLE                        close that window as its title bar's close button does\n"
    "  end-session TITLE                  WM_QUERYENDSESSION then WM_ENDSESSION to that window, as at "
    "logoff\n"
    "  hold-desktop TITLE SECONDS         keep a hidden window of that title, and so Wine's desktop\n"
    "  reg-export [--raw] KEY... [--flat KEY...]\n"
    "                                     every key and value below each KEY (a --flat KEY: its own values)\n"
    "                                       path  and  path|name|type|data  (raw: type number, hex data)\n"
    "  reg-set KEY NAME TYPE DATA         TYPE REG_SZ, REG_DWORD, ... or any type (or number) + ':hex'\n"
    "  reg-restore KEY... [--flat KEY...] < RAW-EXPORT\n"
    "                                     make the keys hold exactly what a raw export of them printed\n"
    "  deny-write KEY                     deny everyone setting values and creating subkeys there\n"
    "  allow-write KEY                    drop every entry of the key's DACL that denies everyone\n"
    "  set-clipboard < TEXT               put UTF-8 text from stdin on the clipboard as Unicode text\n"
    "  hive-save KEY FILE                 save the key as a hive file (RegSaveKeyW), replacing FILE\n"
    "  hive-load NAME FILE                mount a hive file as HKEY_USERS\\NAME\n"
    "  hive-unload NAME                   unload HKEY_USERS\\NAME\n"
    "  subkeys KEY                        the names of the key's subkeys, one a line\n"
    "  hold-object mutex|event NAME SECONDS\n"
    "                                     make a named mutex (held) or event, print 'held', keep it\n"
    "  credential-write TARGET USER < PASSWORD\n"
    "                                     save a generic credential (password: the first line of stdin)\n"
    "  credential-delete TARGET           remove that generic credential\n"
    "Fields: '\\' '|' and control characters as \\\\ \\x7c \\n \\0 ...; in paths '%' '|' as %25 %7C.\n";

// Takes the whole text as a number of seconds, fractions included: "1.5" passes, while "5s", ""
// and "-1" do not. NaN fails too, as it is not >= 0. The output is written even when the result is
// false.
bool ParseSeconds(const std::wstring& text, double& seconds) {
    wchar_t* end = nullptr;
    seconds = std::wcstod(text.c_str(), &end);
    // end stays at the start when no number was found, and stops short of the terminator when
    // something follows the number.
    return end != text.c_str() && *end == L'\0' && seconds >= 0;
}

int Run(const std::vector<std::wstring>& args) {
    const std::size_t n = args.size();
    if (n == 0) return 2;
    const std::wstring& command = args[0];
    double seconds = 0;
    if (command == L"wait-window" && n == 3 && ParseSeconds(args[2], seconds)) {
        return wintool::WaitWindow(args[1], seconds);
    }
    if (command == L"texts" && n == 2) return wintool::DumpTexts(args[1]);
    if (command == L"message-box" && n == 3 && ParseSeconds(args[2], seconds)) {
        return wintool::WaitMessageBox(args[1], seconds);
    }
    if (command == L"press-button" && n == 3) return wintool::PressButton(args[1], args[2]);
    if (command == L"close" && n == 2) return wintool::CloseWindow(args[1]);
    if (command == L"end-session" && n == 2) return wintool::EndSession(args[1]);
    if (command == L"hold-desktop" && n == 3 && ParseSeconds(args[2], seconds)) {
        return wintool::HoldDesktop(args[1], seconds);
    }
    if (command == L"reg-export" || command == L"reg-restore") {
        const bool raw = command == L"reg-export" && n > 1 && args[1] == L"--raw";
        std::vector<wintool::KeyArg> keys;
        bool flat = false;
        for (std::size_t i = raw ? 2 : 1; i < n; ++i) {
            if (args[i] == L"--flat") {
                flat = true;
            } else {
                keys.push_back({args[i], flat});
            }
        }
        if (keys.empty()) return 2;
        return command == L"reg-export" ? wintool::ExportKeys(keys, raw) : wintool::RestoreKeys(keys);
    }
    if (command == L"reg-set" && n == 5) return wintool::SetValue(args[1], args[2], args[3], args[4]);
    if (command == L"deny-write" && n == 2) return wintool::DenyWrite(args[1]);
    if (command == L"allow-write" && n == 2) return wintool::AllowWrite(args[1]);
    if (command == L"set-clipboard" && n == 1) return wintool::SetClipboardText();
    if (command == L"hive-save" && n == 3) return wintool::SaveHive(args[1], args[2]);
    if (command == L"hive-load" && n == 3) return wintool::LoadHive(args[1], args[2]);
    if (command == L"hive-unload" && n == 2) return wintool::UnloadHive(args[1]);
    if (command == L"subkeys" && n == 2) return wintool::ListSubkeys(args[1]);
    if (command == L"credential-write" && n == 3) return wintool::WriteCredential(args[1], args[2]);
    if (command == L"credential-delete" && n == 2) return wintool::DeleteCredential(args[1]);
    if (command == L"hold-object" && n == 4 && (args[1] == L"mutex" || args[1] == L"event") &&
        ParseSeconds(args[3], seconds)) {
        return wintool::HoldObject(args[1], args[2], seconds);
    }
    return 2;
}

}  // namespace

// The wide entry point receives the arguments as UTF-16, so titles and key names outside the code
// page survive.
int wmain(int argc, wchar_t** argv) {
    // Leaves out argv[0], so that args[0] is the command.
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    const int status = Run(args);
    // A 2 returned by a command, for a bad key for example, brings the usage text as well. It goes
    // to stderr, which keeps it out of the output a script reads.
    if (status == 2) std::fputs(kUsage, stderr);
    return status;
}
