"""Values set beforehand with reg.exe show in the window; Enter saves, the success message comes, its OK
ends the program with status 0, and the registry then holds the same settings with every unrelated value
untouched.

Two flags are stored in forms that load as cleared (the number 2, and the text "1"): saving deletes them,
so a save that wrote nothing could not pass for one that wrote everything again.
"""

import sys

import harness
from harness import CONTROL, DESKTOP, EXPLORER, RESTRICT_RUN, check

PROGRAMS = [r"C:\Program Files\Editor\editor.exe", r"C:\Программы\Блокнот\блокнот.exe"]
SUCCESS = "Данные были успешно сохранены"
CLEARED_FLAGS = [("NoRun", "REG_DWORD", "2"), ("NoFind", "REG_SZ", "1")]


def set_values(session):
    """The settings as an administrator would set them by hand."""
    session.reg("add", EXPLORER, "/v", "NoClose", "/t", "REG_DWORD", "/d", "1")
    session.reg("add", EXPLORER, "/v", "NoDrives", "/t", "REG_DWORD", "/d", "5")
    session.reg("add", EXPLORER, "/v", "RestrictRun", "/t", "REG_DWORD", "/d", "1")
    for number, program in enumerate(PROGRAMS, start=1):
        session.reg("add", RESTRICT_RUN, "/v", str(number), "/t", "REG_SZ", "/d", program)
    session.reg("add", DESKTOP, "/v", "MenuShowDelay", "/t", "REG_SZ", "/d", "200")
    session.reg("add", CONTROL, "/v", "WaitToKillServiceTimeout", "/t", "REG_SZ", "/d", "20000")
    for name, kind, data in CLEARED_FLAGS:
        session.reg("add", EXPLORER, "/v", name, "/t", kind, "/d", data)


def check_window(window, user):
    caption = f'Для пользователя "{user}"'
    check(window.text(harness.GROUP_BOX_1) == caption,
          f"group caption {window.text(harness.GROUP_BOX_1)!r}, expected {caption!r}")
    # NoClose, NoDrives, RestrictRun and MenuShowDelay; every other per-user setting is absent.
    marked = window.checked(harness.USER_LIST)
    check(marked == {0, 3, 15, 24}, f"per-user marks {sorted(marked)}, expected [0, 3, 15, 24]")
    check(window.checked(harness.USERS_LIST) == {0}, "the all-users setting is not marked")
    boxes = {"Edit1": (harness.EDIT1, "AC"), "Edit2": (harness.EDIT2, "20000"), "Edit3": (harness.EDIT3, "200")}
    for name, (ident, expected) in boxes.items():
        check(window.text(ident) == expected, f"{name} shows {window.text(ident)!r}, expected {expected!r}")
    entries = window.entries(harness.LIST_BOX_1)
    check(entries == PROGRAMS, f"allowed programs {entries}, expected {PROGRAMS}")


def check_stored(after):
    expected = {
        (EXPLORER, "NoClose"): ("REG_DWORD", "1"),
        (EXPLORER, "NoDrives"): ("REG_DWORD", "5"),
        (EXPLORER, "RestrictRun"): ("REG_DWORD", "1"),
        (RESTRICT_RUN, "1"): ("REG_SZ", PROGRAMS[0]),
        (RESTRICT_RUN, "2"): ("REG_SZ", PROGRAMS[1]),
        (DESKTOP, "MenuShowDelay"): ("REG_SZ", "200"),
        (CONTROL, "WaitToKillServiceTimeout"): ("REG_SZ", "20000"),
    }
    for (key, name), wanted in expected.items():
        found = after.get(key.upper(), (key, {}))[1].get(name.upper())
        check(found is not None and found[1:] == wanted, f"{key} [{name}] is {found}, expected {wanted}")
    for key in harness.SEVEN_KEYS:
        path = key + "\\" + harness.UNRELATED_NAME if key == RESTRICT_RUN else key
        found = after.get(path.upper(), (path, {}))[1].get(harness.UNRELATED_NAME.upper())
        check(found is not None and found[1:] == ("REG_SZ", harness.UNRELATED_DATA),
              f"the unrelated value in {path} is {found}")


def run(session):
    user = session.user_name()
    with session.registry_restored():
        session.clear_setting_values()
        session.add_unrelated_values()
        set_values(session)
        before = session.export()

        with session.running_program() as program:
            check_window(session.texts(), user)
            session.press_keys("Return")
            check(session.tool_ok("message-box", harness.APP_TITLE, "60"), "no success message appeared")
            shown = session.tool("message-box", harness.APP_TITLE, "0").strip()
            check(shown == SUCCESS, f"the message says {shown!r}, expected {SUCCESS!r}")
            session.tool("press-button", harness.APP_TITLE, "OK")
            status = session.wait_exit(program)

        check(status == 0, f"exit status {status}, expected 0")
        after = session.export()
        check_stored(after)
        # Saving what was loaded, unchanged, deletes the flags that loaded as cleared and stores exactly
        # what was there otherwise.
        expected = {upper: (path, dict(values)) for upper, (path, values) in before.items()}
        for name, _, _ in CLEARED_FLAGS:
            del expected[EXPLORER.upper()][1][name.upper()]
        check(after == expected, "the registry after saving differs from the expected state:\n"
              + harness.describe_difference(expected, after))


if __name__ == "__main__":
    sys.exit(harness.main(run))
