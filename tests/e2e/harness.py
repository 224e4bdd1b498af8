"""Drives the real RegTweak.exe under Wine from outside, as a person at the screen would.

The window is read through wintool.exe (run under Wine beside the program), keys are typed with xdotool on
the test run's display, and the registry is read and put back through wintool as exact UTF-8 lines.
Every wait polls with a generous deadline; nothing sleeps for a fixed time.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager

MAIN_TITLE = "Настройки реестра"
APP_TITLE = "Regtweak"  # the exe's file name by the application-title rule; captions the message boxes

# Child-window identifiers of the main window: 100 + the control's position in the window's layout table.
GROUP_BOX_1 = 100
USER_LIST = 101
USERS_LIST = 104
MEMO1 = 102
EDIT1 = 107
LIST_BOX_1 = 108
BUTTON1 = 109
BUTTON2 = 110
EDIT2 = 111
EDIT3 = 112
# The value editors: at most one of them (the program list counting with its two buttons) is visible.
EDITORS = (EDIT1, LIST_BOX_1, BUTTON1, BUTTON2, EDIT2, EDIT3)

# The trees that hold the seven keys of the settings: the four policy keys (RestrictRun below Explorer),
# Desktop with WindowMetrics below it, and the machine's Control key.
POLICIES = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Policies"
EXPLORER = POLICIES + r"\Explorer"
RESTRICT_RUN = EXPLORER + r"\RestrictRun"
SYSTEM = POLICIES + r"\System"
NETWORK = POLICIES + r"\Network"
DESKTOP = r"HKCU\Control Panel\Desktop"
WINDOW_METRICS = DESKTOP + r"\WindowMetrics"
CONTROL = r"HKLM\SYSTEM\CurrentControlSet\Control"
SEVEN_KEYS = [EXPLORER, RESTRICT_RUN, SYSTEM, NETWORK, DESKTOP, WINDOW_METRICS, CONTROL]
# As wintool's key arguments. Below Control, Wine itself registers a display driver for each new desktop:
# only the key's own values are the program's business.
TREES = [POLICIES, DESKTOP, "--flat", CONTROL]

# The values of the thirty settings, by key: cleared before a test that needs to know every check mark.
SETTING_VALUES = {
    EXPLORER: ["NoClose", "NoCommonGroups", "NoDesktop", "NoDrives", "NoFavoritesMenu", "NoFileMenu",
               "NoFind", "NoNetHood", "NoRecentDocsMenu", "NoRun", "NoSaveSettings", "NoSetFolders",
               "NoSetTaskbar", "NoTrayContextMenu", "NoViewContextMenu", "RestrictRun", "NoLogOff",
               "NoNetConnectDisconnect", "NoPrinters"],
    SYSTEM: ["NoDispCPL", "NoDispAppearancePage", "NoDispBackgroundPage", "NoDispScrSavPage",
             "NoDispSettingsPage", "NoSecCPL"],
    NETWORK: ["NoEntireNetwork", "NoNetSetup"],
    DESKTOP: ["MenuShowDelay"],
    WINDOW_METRICS: ["MinAnimate"],
    CONTROL: ["WaitToKillServiceTimeout"],
}

SAVED_MESSAGE = "Данные были успешно сохранены"

UNRELATED_NAME = "E2E не трогать"
UNRELATED_DATA = "чужое значение | C:\\Путь"

_ESCAPE = re.compile(r"\\(\\|0|r|n|t|x[0-9a-f]{2})")
_ESCAPES = {"\\": "\\", "0": "\0", "r": "\r", "n": "\n", "t": "\t"}


def unescape(field):
    """The inverse of wintool's escaping of names and texts."""
    return _ESCAPE.sub(lambda m: _ESCAPES.get(m.group(1)) or chr(int(m.group(1)[1:], 16)), field)


def wait_until(what, probe, seconds=30.0, interval=0.05):
    """Polls probe() until it returns something true; fails the test after the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {seconds:.0f} s waiting for {what}")
        time.sleep(interval)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Control:
    def __init__(self, fields):
        self.kind, self.cls, ident, visible, enabled, rect, text = fields
        self.id = int(ident)
        self.visible = visible == "1"
        self.enabled = enabled == "1"
        self.rect = tuple(int(n) for n in rect.split(","))
        self.text = unescape(text)
        self.items = []  # (text, item data, selected) for list boxes
        self.item_rects = []  # each entry's row (x, y, w, h) in the window's client area


class WindowTexts:
    """What `wintool texts` printed: the window, its controls by identifier, the focused control."""

    def __init__(self, output):
        self.window = None
        self.controls = {}
        self.focus_id = None
        last = None
        for line in output.splitlines():
            fields = line.split("|")
            if fields[0] in ("window", "control"):
                last = Control(fields)
                if last.kind == "window":
                    self.window = last
                else:
                    self.controls[last.id] = last
            elif fields[0] == "item":
                last.items.append((unescape(fields[5]), int(fields[2]), fields[3] == "1"))
                last.item_rects.append(tuple(int(n) for n in fields[4].split(",")))
            elif fields[0] == "focus":
                self.focus_id = int(fields[2])

    def text(self, ident):
        return self.controls[ident].text

    def entries(self, ident):
        return [text for text, _, _ in self.controls[ident].items]

    def checked(self, ident):
        """Indices of the marked items of a check list: the list keeps each item's mark as its data (1 for a
        mark, 0 for none, 2 for a local policy's "Не задано")."""
        return {i for i, (_, data, _) in enumerate(self.controls[ident].items) if data == 1}

    def marks(self, ident):
        """Each item's mark as the list keeps it: 0 cleared, 1 checked, 2 mixed."""
        return [data for _, data, _ in self.controls[ident].items]

    def selected(self, ident):
        """The selected entry of a single-selection list, -1 when none is."""
        return next((i for i, (_, _, chosen) in enumerate(self.controls[ident].items) if chosen), -1)

    def visible_editors(self):
        return {ident for ident in EDITORS if self.controls[ident].visible}

    def screen_point(self, x, y):
        """A point of the window's client area on the screen; without a window manager the X window is
        exactly the client area."""
        return self.window.rect[0] + x, self.window.rect[1] + y


def parse_export(output):
    """A readable reg-export as {upper path: (path, {upper name: (name, type, data)})}."""
    keys = {}
    for line in output.splitlines():
        fields = line.split("|")
        path = fields[0]
        entry = keys.setdefault(path.upper(), (path, {}))
        if len(fields) == 4:
            name = unescape(fields[1])
            entry[1][name.upper()] = (name, fields[2], unescape(fields[3]))
    return keys


def describe_difference(before, after):
    """The keys and values that differ between two parsed exports, one per line."""
    lines = []
    for upper in sorted(before.keys() | after.keys()):
        if upper not in after:
            lines.append(f"  key removed: {before[upper][0]}")
            continue
        if upper not in before:
            lines.append(f"  key added: {after[upper][0]}")
        path, old_values = before.get(upper, (after[upper][0], {}))
        new_values = after[upper][1]
        for name in sorted(old_values.keys() | new_values.keys()):
            old, new = old_values.get(name), new_values.get(name)
            if old != new:
                lines.append(f"  {path} [{(old or new)[0]}]: {old and old[1:]} -> {new and new[1:]}")
    return "\n".join(lines)


class Session:
    """One test's Wine: the build tree's prefix, a display, and the tools that look at the program."""

    def __init__(self, exe, wintool, wineprefix):
        self.exe = exe
        self.wintool = wintool
        self.env = dict(os.environ)
        # As the build tree's CTest emulator runs Windows programs.
        self.env.setdefault("WINEPREFIX", wineprefix)
        self.env.setdefault("WINEDEBUG", "-all")
        self.env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
        # Wine turns command-line arguments into UTF-16 by the locale: Cyrillic needs a UTF-8 one.
        self.env["LC_ALL"] = "C.UTF-8"
        self._xvfb = None
        self._own_wineserver = False

    # --- the display and the wineserver -------------------------------------------------------------

    def start(self):
        """Uses the run's display when there is one; otherwise a private Xvfb and a persistent wineserver,
        both ended by stop()."""
        if self.env.get("DISPLAY"):
            return
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        check(number, "Xvfb did not report its display")
        self.env["DISPLAY"] = ":" + number
        # Without a persistent server every Wine process waits for the last one's server to go away.
        started = subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        self._own_wineserver = started.returncode == 0
        if self._own_wineserver:
            subprocess.run(["wine", "wineboot"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def stop(self):
        if self._own_wineserver:
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            self._own_wineserver = False
        if self._xvfb is not None:
            self._xvfb.terminate()
            self._xvfb.wait(timeout=30)
            self._xvfb = None

    # --- Wine programs ------------------------------------------------------------------------------

    def wine(self, *args, stdin=""):
        """Runs a Windows program to its end; returns (status, stdout, stderr).

        Output goes through files, not pipes: a Wine service started on the way inherits the handles and
        may live as long as the wineserver, and a pipe would stay open until then."""
        with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out, \
                tempfile.TemporaryFile() as err:
            given.write(stdin.encode())
            given.seek(0)
            status = subprocess.run(["wine", *args], env=self.env, stdin=given, stdout=out, stderr=err,
                                    timeout=120).returncode
            out.seek(0)
            err.seek(0)
            return status, out.read().decode(errors="replace"), err.read().decode(errors="replace")

    def tool(self, *args, stdin="", ok=(0,)):
        """Runs wintool; returns its stdout. Fails the test on an exit status outside ok."""
        status, out, err = self.wine(self.wintool, *args, stdin=stdin)
        check(status in ok, f"wintool {' '.join(args)} exited {status}: {err}")
        return out

    def tool_ok(self, *args):
        """Runs wintool as a probe: true when it found what it looked for."""
        return self.wine(self.wintool, *args)[0] == 0

    def reg(self, *args):
        """Runs Wine's own reg.exe, as an administrator would from a command prompt."""
        status, out, _ = self.wine("reg", *args, "/f")
        check(status == 0, f"reg {' '.join(args)} failed: {out}")

    def user_name(self):
        return self.wine("cmd", "/c", "echo %USERNAME%")[1].strip()

    def start_program(self, *args):
        # `timeout` ends a program that outlives this script; a signal sent to it reaches the program too,
        # and KILL follows when the program ignores it.
        return subprocess.Popen(["timeout", "--kill-after=10", "300", "wine", self.exe, *args], env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    @staticmethod
    def end_program(program):
        if program.poll() is None:
            program.terminate()
            program.wait(timeout=60)

    def wait_exit(self, program, seconds=60):
        try:
            return program.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.end_program(program)
            raise AssertionError(f"the program did not end within {seconds} s")

    @contextmanager
    def running_program(self, *args):
        """Starts the program (with args on its command line) and waits for its main window; the program
        never outlives the block."""
        # Keys go to the first window of that name: another one would take them.
        check(not self.tool_ok("wait-window", MAIN_TITLE, "0"),
              f"a window {MAIN_TITLE!r} is already open before the program was started")
        program = self.start_program(*args)
        try:
            if not self.tool_ok("wait-window", MAIN_TITLE, "60"):
                ended = program.poll()
                state = "is still running" if ended is None else f"ended with status {ended}"
                raise AssertionError(f"the main window did not show; the program {state}")
            yield program
        finally:
            self.end_program(program)

    def refused_start(self, *args, naming=(), not_naming=(), beside_window=False):
        """Starts the program with args on its command line and expects it refused before any window of its
        own: the error box, whose text holds each of naming and none of not_naming, and exit status 2 once
        its OK is pressed.
        beside_window: another copy's main window is open meanwhile, so no new one can be told apart."""
        program = self.start_program(*args)
        try:
            check(self.tool_ok("message-box", APP_TITLE, "60"), f"no error box for {list(args)}")
            text = self.tool("message-box", APP_TITLE, "0")
            for part in naming:
                check(part in text, f"the error box for {list(args)} does not name {part!r}: {text!r}")
            for part in not_naming:
                check(part not in text, f"the error box for {list(args)} names {part!r}: {text!r}")
            if not beside_window:
                check(not self.tool_ok("wait-window", MAIN_TITLE, "0"), f"the window opened for {list(args)}")
            # Polled like every other wait: once, under load, the box was seen before its button could be
            # found.
            wait_until(f"the error box's OK for {list(args)}", lambda: self.tool_ok("press-button", APP_TITLE, "OK"))
            status = self.wait_exit(program)
        finally:
            self.end_program(program)
        check(status == 2, f"exit status {status} for {list(args)}, expected 2")

    def refused_options(self, *args, naming=()):
        """Runs the program with a command line it refuses: exit status 2, the reason and the list of
        options on its output, each of naming among them, and neither a window nor a box meanwhile or after.
        Returns the output."""
        status, out, _ = self.wine(self.exe, *args)
        check(not self.tool_ok("wait-window", MAIN_TITLE, "0"), f"a window is open after {list(args)}")
        check(not self.tool_ok("wait-window", APP_TITLE, "0"), f"a message box is open after {list(args)}")
        check(status == 2, f"exit status {status} for {list(args)}, expected 2: {out!r}")
        for part in [*naming, "/apply:<файл> — ", "/help — "]:
            check(part in out, f"the output for {list(args)} does not name {part!r}: {out!r}")
        return out

    def confirm_saved(self, program):
        """After OK: the success message shows, its OK ends the program; returns the exit status."""
        check(self.tool_ok("message-box", APP_TITLE, "60"), "no success message appeared")
        shown = self.tool("message-box", APP_TITLE, "0").strip()
        check(shown == SAVED_MESSAGE, f"the message says {shown!r}, expected {SAVED_MESSAGE!r}")
        self.tool("press-button", APP_TITLE, "OK")
        return self.wait_exit(program)

    def texts(self, title=MAIN_TITLE):
        return WindowTexts(self.tool("texts", title))

    def wait_texts(self, what, probe, title=MAIN_TITLE, seconds=30.0):
        """Polls the window until probe(texts) holds, and returns those texts. Input reaches the program
        a moment after xdotool returns; on a timeout the message says what the window showed last."""
        last = [None]

        def attempt():
            last[0] = self.texts(title)
            return last[0] if probe(last[0]) else None

        try:
            return wait_until(what, attempt, seconds)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; last seen:\n{self.tool('texts', title)}") from None

    # --- the keyboard -------------------------------------------------------------------------------

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        check(done.returncode == 0, f"xdotool {' '.join(args)} failed: {done.stderr.decode()}")
        return done.stdout.decode()

    def focus_window(self, title=MAIN_TITLE):
        """Without a window manager keys reach only the focused X window."""
        # Only a mapped X window can take the focus; Wine maps it a moment after the window is shown.
        # The title is a regular expression to xdotool: anchored, so "Open" finds no other window.
        pattern = "^" + "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in title) + "$"
        found = wait_until(f"the X window {title!r}",
                           lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                                                  env=self.env, capture_output=True, timeout=60).stdout.split())
        self.xdotool("windowfocus", "--sync", found[0].decode())

    def press_keys(self, *keys, title=MAIN_TITLE):
        """Types keys into the window."""
        self.focus_window(title)
        self.xdotool("key", *keys)

    def type_text(self, text, title=MAIN_TITLE):
        """Types characters into the window's focused control. xdotool lends a spare key code to each
        character missing from the keyboard map; the Shift press first and the pause between characters
        keep Wine from losing the first of them and those typed while the map changes."""
        self.focus_window(title)
        self.xdotool("key", "shift")
        self.xdotool("type", "--delay", "100", "--", text)

    def click(self, texts, x, y, count=1):
        """Clicks the left button count times at a point of the window's client area."""
        screen_x, screen_y = texts.screen_point(x, y)
        self.xdotool("mousemove", str(screen_x), str(screen_y), "click", "--repeat", str(count),
                     "--delay", "80", "1")

    def click_control(self, texts, ident, count=1):
        x, y, width, height = texts.controls[ident].rect
        self.click(texts, x + width // 2, y + height // 2, count)

    @staticmethod
    def in_sight(texts, ident, index):
        y, height = texts.controls[ident].item_rects[index][1::2]
        list_y, list_height = texts.controls[ident].rect[1::2]
        return list_y <= y and y + height <= list_y + list_height

    def click_item(self, texts, ident, index, count=1, check_square=False):
        """Clicks an entry of a list: on its caption, or on the check square at its left end, as high
        as the row."""
        check(self.in_sight(texts, ident, index), f"entry {index} of list {ident} is out of sight")
        x, y, width, height = texts.controls[ident].item_rects[index]
        self.click(texts, x + height // 2 if check_square else x + min(width // 2, 150), y + height // 2, count)

    def select_item(self, texts, ident, index):
        """Selects an entry of a list as a person would: a click on it when it is in sight, otherwise a
        click on one that is and the arrow keys from the top, which scroll it into sight. Returns the
        texts once it is selected."""
        if self.in_sight(texts, ident, index):
            self.click_item(texts, ident, index)
        else:
            shown = next(i for i in range(len(texts.controls[ident].items)) if self.in_sight(texts, ident, i))
            self.click_item(texts, ident, shown)
            self.press_keys("Home", *["Down"] * index)
        return self.wait_texts(f"entry {index} of list {ident} selected",
                               lambda t: t.selected(ident) == index and self.in_sight(t, ident, index))

    # --- the registry -------------------------------------------------------------------------------

    def export(self, keys=TREES):
        return parse_export(self.tool("reg-export", *keys))

    @contextmanager
    def registry_restored(self, keys=TREES):
        """Puts the keys back exactly as they were, whatever the test did or where it failed."""
        saved = self.tool("reg-export", "--raw", *keys)
        try:
            yield
        finally:
            # Wine's own processes (the desktop, a program still ending) may write beside the restore:
            # a step that fails is tried again with the keys as they are then.
            for attempt in range(5):
                status, _, err = self.wine(self.wintool, "reg-restore", *keys, stdin=saved)
                if status == 0:
                    break
                time.sleep(0.5)
            check(status == 0, f"wintool reg-restore exited {status}: {err}")

    def clear_setting_values(self):
        present = self.export(["--flat", RESTRICT_RUN, *SETTING_VALUES])
        changes = []
        for key, names in SETTING_VALUES.items():
            values = present.get(key.upper(), (key, {}))[1]
            changes += [(key, name, None) for name in names if name.upper() in values]
        if RESTRICT_RUN.upper() in present:
            changes.append((RESTRICT_RUN, None, None))
        self.change_registry(changes)

    def change_registry(self, changes):
        """Applies (key, name, data) changes in one reg import: seven starts of reg.exe would cost
        seconds. data is an int (REG_DWORD), a str (REG_SZ) or None (the value deleted); a None name with
        None data deletes the key, with the data "" it makes the key with no value at all."""
        if not changes:
            return
        roots = {"HKCU": "HKEY_CURRENT_USER", "HKLM": "HKEY_LOCAL_MACHINE"}
        lines = ["Windows Registry Editor Version 5.00", ""]

        def quoted(text):
            return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'

        for key, name, data in changes:
            root, rest = key.split("\\", 1)
            if name is None:
                lines += [f"[{'-' if data is None else ''}{roots[root]}\\{rest}]", ""]
                continue
            if data is None:
                stored = "-"
            elif isinstance(data, int):
                stored = f"dword:{data:08x}"
            else:
                stored = quoted(data)
            lines += [f"[{roots[root]}\\{rest}]", f"{quoted(name)}={stored}", ""]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "changes.reg")
            with open(path, "w", encoding="utf-16") as file:
                file.write("\r\n".join(lines))
            status, out, _ = self.wine("reg", "import", "Z:" + path.replace("/", "\\"))
        check(status == 0, f"reg import failed: {out}")

    def add_unrelated_values(self):
        """A value in each of the seven keys that the program must never touch. Every value of the
        allowed-programs key is a list entry, so there it is a subkey holding the value."""
        self.change_registry([(key + "\\" + UNRELATED_NAME if key == RESTRICT_RUN else key, UNRELATED_NAME,
                               UNRELATED_DATA) for key in SEVEN_KEYS])


def main(run):
    """Entry of a test script: run(session) raises AssertionError on a failure."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wintool", required=True)
    parser.add_argument("--wineprefix", required=True)
    args, rest = parser.parse_known_args()
    session = Session(args.exe, args.wintool, args.wineprefix)
    try:
        session.start()
        run(session, *rest)
    except (AssertionError, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        session.stop()
    print("passed")
    return 0
