"""Input the key filters never see and registry contents the program never writes, tried through the real
window: each case ends in the documented message or state, the window stays usable, and nothing the window
did not change is lost.

paste-drive:    text pasted into the drive-letter box (lower case, digits, blanks, Cyrillic look-alikes)
                stops OK at "Range check error." after the settings before "NoDrives"; the keyboard is back
                in the box when the error box closes, and corrected there, the text saves.
paste-digits:   Ctrl+V is a control character the digit filter discards; Shift+Insert pastes letters into
                both digit boxes, and OK stores them as the boxes show them.
long-text:      100,000-character texts stored as the menu delay and as an allowed program, and pasted
                into the service-timeout box, load, show and save back unchanged.
wrong-types:    every setting stored with a type it does not read (REG_SZ, REG_BINARY, REG_QWORD): the
                window shows what loading makes of it, Esc writes nothing, OK deletes what shows cleared.
many-programs:  10,000 allowed programs with non-text values among them: the text ones load and save back
                as "1".."n" in the order loading found them.
read-only-key:  HKLM's Control key refuses writes: the service timeout shows cleared, OK with it set stops
                at its failure after every per-user setting is written, and with it cleared saves.
read-only-programs: the allowed-programs key refuses writes: the list shows empty, OK stops at the switch
                and the stored entries stay.
"""

import subprocess
import sys
from contextlib import contextmanager

import harness
from harness import (CONTROL, DESKTOP, EDIT1, EDIT2, EDIT3, EXPLORER, LIST_BOX_1, RESTRICT_RUN, USER_LIST,
                     USERS_LIST, WINDOW_METRICS, check)

REG_SZ, REG_BINARY, REG_DWORD, REG_QWORD = 1, 3, 4, 11
RANGE_ERROR = "Range check error."


# --- the registry ------------------------------------------------------------------------------------


def text_bytes(text):
    return (text + "\0").encode("utf-16-le")


def put_values(session, changes, subtree=None):
    """Sets many values in two Wine processes, where reg.exe would take one each: the keys' own values are
    exported raw, changed, and restored. changes: {key: {name: (type number, bytes) or None to delete}}.
    subtree: a key made to hold exactly the values given for it, its subkeys removed."""
    keys = [key for key in changes if key != subtree]
    raw = session.tool("reg-export", "--raw", "--flat", *keys) if keys else ""
    lines = []
    for line in raw.splitlines():
        fields = line.split("|")
        if len(fields) == 4 and harness.unescape(fields[1]).upper() in {
                name.upper() for name in changes.get(fields[0], {})}:
            continue
        lines.append(line)
    for key, values in changes.items():
        lines.append(key)
        lines += [f"{key}|{name}|{kind}|{data.hex()}" for name, value in values.items()
                  if value is not None for kind, data in [value]]
    whole = [subtree] if subtree is not None else []
    session.tool("reg-restore", *whole, "--flat", *keys, stdin="\n".join(lines) + "\n")


def value(export, key, name):
    found = export.get(key.upper(), (key, {}))[1].get(name.upper())
    return found and found[1:]


def expect_registry(session, expected, step):
    after = session.export()
    check(after == expected, f"{step}: the registry differs from what it should hold:\n"
          + harness.describe_difference(expected, after))


def changed(before, edits):
    """A parsed export with edits {(key, name): (type, data) or None}; a (key, None): None removes the key
    and everything below it."""
    result = {upper: (path, dict(values)) for upper, (path, values) in before.items()}
    for (key, name), wanted in edits.items():
        if name is None:
            for upper in [u for u in result if u == key.upper() or u.startswith(key.upper() + "\\")]:
                del result[upper]
            continue
        path, values = result.setdefault(key.upper(), (key, {}))
        if wanted is None:
            values.pop(name.upper(), None)
        else:
            values[name.upper()] = (name, *wanted)
    return result


def add_unrelated(session):
    """A value in six of the seven keys that the program must never touch (the allowed-programs key goes
    whole when its setting is cleared)."""
    session.change_registry([(key, harness.UNRELATED_NAME, harness.UNRELATED_DATA)
                             for key in harness.SEVEN_KEYS if key != RESTRICT_RUN])


# --- the window --------------------------------------------------------------------------------------


def wait_for(session, step, probe):
    return session.wait_texts(step, probe, seconds=30)


def replace_by_paste(session, ident, text, step):
    """Selects the whole box and pastes text over it with Shift+Insert, the paste key that reaches the box
    as a key press, not as a character for its filter."""
    session.tool("set-clipboard", stdin=text)
    texts = session.texts()
    session.click_control(texts, ident)
    session.press_keys("End", "shift+Home", "shift+Insert")
    return wait_for(session, f"{step}: box {ident} to hold the pasted text", lambda t: t.text(ident) == text)


def expect_error(session, wanted):
    check(session.tool_ok("message-box", harness.APP_TITLE, "60"), f"no error box saying {wanted!r}")
    shown = session.tool("message-box", harness.APP_TITLE, "0").strip()
    check(shown == wanted, f"the error box says {shown!r}, expected {wanted!r}")
    session.tool("press-button", harness.APP_TITLE, "OK")
    harness.wait_until("the error box to close",
                       lambda: not session.tool_ok("wait-window", harness.APP_TITLE, "0"))


def select_item(session, ident, index, editors):
    session.select_item(session.texts(), ident, index)
    return wait_for(session, f"item {index} of list {ident} selected with editors {editors}",
                    lambda t: t.selected(ident) == index and t.visible_editors() == editors)


def toggle_item(session, ident, index, marked):
    texts = session.texts()
    session.click_item(texts, ident, index, count=2)
    return wait_for(session, f"item {index} of list {ident} {'marked' if marked else 'cleared'}",
                    lambda t: (index in t.checked(ident)) == marked)


def save(session, program):
    session.press_keys("Return")
    status = session.confirm_saved(program)
    check(status == 0, f"exit status {status} after saving, expected 0")


# --- paste-drive -------------------------------------------------------------------------------------

# Each holds a character outside "A".."Z"; the last looks like Latin capitals but is Cyrillic.
BAD_DRIVE_TEXTS = ["abc", "A12", " A ", "АВС"]


def paste_drive(session):
    # NoClose loads cleared and NoDesktop gets marked: both are written before "NoDrives". NoFavoritesMenu
    # loads cleared and NoFileMenu gets marked after it: a write that went on past "NoDrives" would delete
    # the one and store the other.
    session.change_registry([(EXPLORER, "NoClose", 2), (EXPLORER, "NoCommonGroups", 1),
                             (EXPLORER, "NoDrives", 5), (EXPLORER, "NoFavoritesMenu", 2),
                             (DESKTOP, "MenuShowDelay", "400"), (CONTROL, "WaitToKillServiceTimeout", "20000")])
    add_unrelated(session)
    before = session.export()
    written_before_drives = changed(before, {(EXPLORER, "NoClose"): None,
                                             (EXPLORER, "NoDesktop"): ("REG_DWORD", "1")})
    marks = {1, 2, 3, 5, 24}

    with session.running_program() as program:
        toggle_item(session, USER_LIST, 2, True)
        toggle_item(session, USER_LIST, 5, True)
        select_item(session, USER_LIST, 3, {EDIT1})
        for text in BAD_DRIVE_TEXTS:
            replace_by_paste(session, EDIT1, text, f"pasting {text!r}")
            session.press_keys("Return")
            expect_error(session, RANGE_ERROR)
            # The keyboard is back where it was: the box that OK failed on.
            wait_for(session, f"the window after the error for {text!r}",
                     lambda t: t.text(EDIT1) == text and t.checked(USER_LIST) == marks
                     and t.visible_editors() == {EDIT1} and t.focus_id == EDIT1)
            expect_registry(session, written_before_drives, f"after OK with {text!r}")

        # Corrected by typing, the same window saves everything.
        session.press_keys("End", "shift+Home", "BackSpace")
        wait_for(session, "emptying Edit1", lambda t: t.text(EDIT1) == "")
        session.type_text("B")
        wait_for(session, "typing B into Edit1", lambda t: t.text(EDIT1) == "B")
        save(session, program)

    expect_registry(session, changed(written_before_drives, {
        (EXPLORER, "NoDrives"): ("REG_DWORD", "2"), (EXPLORER, "NoFavoritesMenu"): None,
        (EXPLORER, "NoFileMenu"): ("REG_DWORD", "1")}), "after the corrected save")


# --- paste-digits ------------------------------------------------------------------------------------


def paste_digits(session):
    session.change_registry([(DESKTOP, "MenuShowDelay", "400"), (CONTROL, "WaitToKillServiceTimeout", "20000")])
    add_unrelated(session)
    before = session.export()
    delay, timeout = "12ab Жж", "1,5 сек"

    with session.running_program() as program:
        select_item(session, USER_LIST, 24, {EDIT3})
        session.tool("set-clipboard", stdin="777")
        session.click_control(session.texts(), EDIT3)
        # Ctrl+V arrives as a control character, which the filter discards; the 5 typed after it shows
        # that it has been through.
        session.press_keys("End", "ctrl+v")
        session.type_text("5")
        wait_for(session, "Ctrl+V then 5 in Edit3", lambda t: t.text(EDIT3) == "4005")
        replace_by_paste(session, EDIT3, delay, "pasting into Edit3")

        select_item(session, USERS_LIST, 0, {EDIT2})
        replace_by_paste(session, EDIT2, timeout, "pasting into Edit2")
        save(session, program)

    expect_registry(session, changed(before, {(DESKTOP, "MenuShowDelay"): ("REG_SZ", delay),
                                              (CONTROL, "WaitToKillServiceTimeout"): ("REG_SZ", timeout)}),
                    "after saving pasted letters")


# --- long-text ---------------------------------------------------------------------------------------

LONG = 100_000


def long_text(pattern):
    return (pattern * (LONG // len(pattern) + 1))[:LONG]


def long_texts(session):
    delay = long_text("0123456789 задержка ")
    program_path = "C:\\" + long_text("Программы\\очень длинный путь ")[3:-4] + ".exe"
    timeout = long_text("9876543210 ожидание |\\ ")
    programs = [program_path, r"C:\short.exe"]
    session.change_registry([(EXPLORER, "RestrictRun", 1), (CONTROL, "WaitToKillServiceTimeout", "20000")])
    put_values(session, {DESKTOP: {"MenuShowDelay": (REG_SZ, text_bytes(delay))},
                         RESTRICT_RUN: {str(i): (REG_SZ, text_bytes(p)) for i, p in enumerate(programs, 1)}},
               subtree=RESTRICT_RUN)
    add_unrelated(session)
    before = session.export()
    check(value(before, DESKTOP, "MenuShowDelay") == ("REG_SZ", delay), "the long menu delay was not stored")
    check(value(before, RESTRICT_RUN, "1") == ("REG_SZ", program_path), "the long program was not stored")

    with session.running_program() as program:
        texts = session.texts()
        check(texts.text(EDIT3) == delay, f"Edit3 holds {len(texts.text(EDIT3))} characters, not the stored text")
        check(texts.entries(LIST_BOX_1) == programs,
              f"the program list holds {[len(e) for e in texts.entries(LIST_BOX_1)]} characters per entry")
        select_item(session, USERS_LIST, 0, {EDIT2})
        replace_by_paste(session, EDIT2, timeout, "pasting 100,000 characters into Edit2")
        save(session, program)

    expect_registry(session, changed(before, {(CONTROL, "WaitToKillServiceTimeout"): ("REG_SZ", timeout)}),
                    "after saving the long texts")


# --- wrong-types -------------------------------------------------------------------------------------

# Read as a number: the 25 flags, the drive mask and the program list's switch; read as text: the rest.
NUMBER_VALUES = {key: [n for n in names if n not in ("MenuShowDelay", "WaitToKillServiceTimeout", "MinAnimate")]
                 for key, names in harness.SETTING_VALUES.items()}
TEXT_VALUES = {DESKTOP: ["MenuShowDelay"], CONTROL: ["WaitToKillServiceTimeout"], WINDOW_METRICS: ["MinAnimate"]}
# (round, what the number settings hold, what the text settings hold): 4 bytes that would read as 1 under
# another type, and 8 bytes that do not fit a number's buffer.
WRONG_TYPES = [
    ("REG_SZ", (REG_SZ, text_bytes("1")), (REG_DWORD, (1).to_bytes(4, "little"))),
    ("REG_BINARY", (REG_BINARY, (1).to_bytes(4, "little")), (REG_BINARY, (1).to_bytes(4, "little"))),
    ("REG_QWORD", (REG_QWORD, (1).to_bytes(8, "little")), (REG_QWORD, (1).to_bytes(8, "little"))),
]


def wrong_types(session):
    session.change_registry([(RESTRICT_RUN, "1", r"C:\allowed.exe")])
    add_unrelated(session)
    for index, (name, number, text) in enumerate(WRONG_TYPES):
        changes = {key: {n: number for n in names} for key, names in NUMBER_VALUES.items()}
        for key, names in TEXT_VALUES.items():
            changes.setdefault(key, {}).update({n: text for n in names})
        put_values(session, changes)
        before = session.export()
        last = index == len(WRONG_TYPES) - 1

        with session.running_program() as program:
            # Only the two text values show set: they exist, whatever their type, and their boxes keep
            # their empty text.
            texts = session.texts()
            shown = (texts.checked(USER_LIST), texts.checked(USERS_LIST),
                     [texts.text(i) for i in (EDIT1, EDIT2, EDIT3)], texts.entries(LIST_BOX_1))
            check(shown == ({24}, {0}, ["", "", ""], []), f"{name}: the window shows {shown}")
            session.press_keys("Return" if last else "Escape")
            if last:
                check(session.confirm_saved(program) == 0, f"{name}: OK did not end with status 0")
            else:
                check(session.wait_exit(program) == 0, f"{name}: Esc did not end with status 0")

        if not last:
            expect_registry(session, before, f"{name}: after Esc")
            continue
        # OK deletes every setting that showed cleared, the program list's key with it, and stores the
        # two text values as their empty boxes.
        edits = {(key, n): None for key, names in harness.SETTING_VALUES.items() for n in names}
        edits[(RESTRICT_RUN, None)] = None
        edits[(DESKTOP, "MenuShowDelay")] = ("REG_SZ", "")
        edits[(CONTROL, "WaitToKillServiceTimeout")] = ("REG_SZ", "")
        expect_registry(session, changed(before, edits), f"{name}: after OK")


# --- many-programs -----------------------------------------------------------------------------------

PROGRAM_COUNT = 10_000
# Not text: skipped by loading, wherever they come in the enumeration.
NON_TEXT = {"0": (REG_DWORD, (7).to_bytes(4, "little")), "5000": (REG_DWORD, (1).to_bytes(4, "little")),
            "5001": (REG_BINARY, bytes.fromhex("43003a005c00"))}


def many_programs(session):
    entries = {str(i): (REG_SZ, text_bytes(f"C:\\Программы\\{i:05}\\app.exe"))
               for i in range(1, PROGRAM_COUNT + 1)}
    entries.update(NON_TEXT)
    session.change_registry([(EXPLORER, "RestrictRun", 1)])
    put_values(session, {RESTRICT_RUN: entries}, subtree=RESTRICT_RUN)
    add_unrelated(session)
    before = session.export()

    # Reading 10,000 entries out of the window takes half a minute under Wine; what OK stores is the list
    # in the window's order. Loading takes the values in the registry's order, which Wine sorts by name.
    with session.running_program() as program:
        save(session, program)

    listed = [data.decode("utf-16-le")[:-1] for _, (kind, data) in sorted(entries.items()) if kind == REG_SZ]
    edits = {(RESTRICT_RUN, name): None for name in entries}
    edits.update({(RESTRICT_RUN, str(i)): ("REG_SZ", entry) for i, entry in enumerate(listed, 1)})
    expect_registry(session, changed(before, edits), "after saving 10,000 programs")


# --- read-only-key -----------------------------------------------------------------------------------


def read_only_key(session):
    session.change_registry([(EXPLORER, "NoRun", 2), (WINDOW_METRICS, "MinAnimate", "0"),
                             (DESKTOP, "MenuShowDelay", "400"), (CONTROL, "WaitToKillServiceTimeout", "20000")])
    add_unrelated(session)
    before = session.export()
    per_user_written = changed(before, {(EXPLORER, "NoClose"): ("REG_DWORD", "1"), (EXPLORER, "NoRun"): None})

    with desktop_held(session):
        session.tool("deny-write", CONTROL)
        try:
            refused_writes(session, per_user_written)
        finally:
            session.tool("allow-write", CONTROL)


@contextmanager
def desktop_held(session):
    """Wine's desktop process, started anew, registers its display below the Control key and fails when
    it cannot: a hidden window keeps the running one alive while the key refuses writes."""
    title = "RegTweak e2e desktop"
    holder = subprocess.Popen(["timeout", "--kill-after=10", "300", "wine", session.wintool, "hold-desktop",
                               title, "290"], env=session.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        harness.wait_until("the desktop holder's window", lambda: session.tool_ok("texts", title))
        yield
    finally:
        session.end_program(holder)


def refused_writes(session, per_user_written):
    """The window over a Control key that refuses writes."""
    with session.running_program() as program:
        # The key opens with full access or not at all: its value reads as absent, and nothing says so.
        texts = session.texts()
        check(texts.checked(USERS_LIST) == set() and texts.text(EDIT2) == "",
              f"the all-users setting shows {texts.checked(USERS_LIST)} with {texts.text(EDIT2)!r}")
        check(texts.checked(USER_LIST) == {24, 28}, f"per-user marks {texts.checked(USER_LIST)}")
        check(not session.tool_ok("message-box", harness.APP_TITLE, "0"), "a message showed at start-up")

        toggle_item(session, USER_LIST, 0, True)
        toggle_item(session, USERS_LIST, 0, True)
        session.click_control(session.texts(), EDIT2)
        session.type_text("300")
        wait_for(session, "typing 300 into Edit2", lambda t: t.text(EDIT2) == "300")
        session.press_keys("Return")
        expect_error(session, "Failed to set data for 'WaitToKillServiceTimeout'")
        wait_for(session, "the window after the failed write",
                 lambda t: t.checked(USERS_LIST) == {0} and t.checked(USER_LIST) == {0, 24, 28}
                 and t.text(EDIT2) == "300" and t.visible_editors() == {EDIT2} and t.focus_id == EDIT2)
        expect_registry(session, per_user_written, "after the failed write")

        # Cleared, the setting has nothing to delete in a key that did not open: the save succeeds.
        toggle_item(session, USERS_LIST, 0, False)
        save(session, program)
    expect_registry(session, per_user_written, "after saving with the setting cleared")


def read_only_programs(session):
    """The allowed-programs key refuses writes: its entries cannot be read through a full-access opening, so
    the list shows empty; OK stops at the switch, and the entries it could not show stay stored."""
    session.change_registry([(EXPLORER, "NoClose", 2), (EXPLORER, "RestrictRun", 1),
                             (RESTRICT_RUN, "1", r"C:\Программы\a.exe"), (RESTRICT_RUN, "2", r"C:\b.exe"),
                             (DESKTOP, "MenuShowDelay", "400")])
    add_unrelated(session)
    before = session.export()
    # Everything from NoClose to the switch, rewritten as the window shows it.
    written = changed(before, {(EXPLORER, "NoClose"): None})

    session.tool("deny-write", RESTRICT_RUN)
    try:
        with session.running_program() as program:
            texts = session.texts()
            shown = (texts.checked(USER_LIST), texts.entries(LIST_BOX_1))
            check(shown == ({15, 24}, []), f"the window shows marks and programs {shown}")
            session.press_keys("Return")
            expect_error(session, "Failed to set data for 'RestrictRun'")
            wait_for(session, "the window after the failed write",
                     lambda t: t.checked(USER_LIST) == {15, 24} and t.entries(LIST_BOX_1) == []
                     and t.focus_id == USER_LIST)
            expect_registry(session, written, "after the failed write")
            session.press_keys("Escape")
            check(session.wait_exit(program) == 0, "Esc after the failed write did not end with status 0")
        expect_registry(session, written, "after Esc")
    finally:
        session.tool("allow-write", RESTRICT_RUN)


MODES = {"paste-drive": paste_drive, "paste-digits": paste_digits, "long-text": long_texts,
         "wrong-types": wrong_types, "many-programs": many_programs, "read-only-key": read_only_key,
         "read-only-programs": read_only_programs}


def run(session, *modes):
    for mode in modes:
        with session.registry_restored():
            session.clear_setting_values()
            MODES[mode](session)


if __name__ == "__main__":
    sys.exit(harness.main(run))
