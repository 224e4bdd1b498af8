"""Roll out and roll back through the real program under Wine, as a management agent would run it.

classroom: a classroom's state saved from the running user with `/save` as a .reg file is applied with
  `/apply` to the non-administrators' policy of a machine with no policy yet: status 0, no window, and the
  policy's window shows the same marks. `/save` of that policy into a folder, a change, then `/restore` of
  the saved folder gives the policy's entries back as they were.
one-line: a pupil's own settings (NoClose, NoDrives 5, a menu delay of "300", the animation off) and the
  machine's service timeout "5000": `/apply` of a file that sets NoRun only adds NoRun, and every other
  value stays as it was; `/save`, then `/apply` of another change, then `/restore` of the saved file gives
  the registry back exactly as it was saved. A file that states none of the thirty settings ends with
  status 2 and nothing written.
bad-line: a file with one malformed line is refused with status 2 and the line's number on the console,
  and neither the registry nor any policy changes; so is a misspelt option (`/aply:`), with the list of
  options after its reason; `/?` prints that list with status 0. None of them opens a window or a box.
menu: "Загрузить из файла..." in the system menu opens the real open dialog; the chosen file's state shows
  in the window and nothing is written; Esc leaves the registry as it was.
menu-policy: the same file loaded into a local policy's window shows its deletion as "Отключено" and what
  it leaves out as "Не задано", and OK writes exactly that.
"""

import os
import sys
import tempfile

import harness
from harness import APP_TITLE, EDIT3, MAIN_TITLE, USER_LIST, check
from test_local_policy import EXPLORER, NON_ADMINS, Policies, parse
from test_programs_dialog import dialog_title, type_file_names, wait_closed

CLASSROOM = [(harness.EXPLORER, "NoClose", 1), (harness.EXPLORER, "NoRun", 1), (harness.EXPLORER, "NoDrives", 4),
             (harness.DESKTOP, "MenuShowDelay", "100")]
# NoClose, NoDrives, NoRun and the menu delay: the first, fourth, tenth and twenty-fifth per-user items.
CLASSROOM_MARKS = {0, 3, 9, 24}
# The minimise animation, the last per-user item, lives outside the Policies keys: off in the saved file,
# it is "Не задано" on a policy, never "Отключено".
MIN_ANIMATE = 28
CHECKED, MIXED = 1, 2
OTHER_FILE = ("Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
              "\"NoFind\"=dword:00000001\r\n")
BAD_FILE = ("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
            "\"NoRun\"=dword:00000001\r\n"
            "\"NoFind\"=dword:1z\r\n")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def run_without_window(session, *args):
    """The program with /apply or /save: (status, console text). No window may appear."""
    status, out, _ = session.wine(session.exe, *args)
    check(not session.tool_ok("wait-window", MAIN_TITLE, "0"), "a window is open after a run without one")
    check(not session.tool_ok("wait-window", APP_TITLE, "0"), "a message box is open after a run without one")
    return status, out


def our_entries(policies):
    entries = parse(policies.read("GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol"))
    return [entry[:4] for entry in entries]


def classroom(session, folder):
    policies = Policies(session)
    try:
        with session.registry_restored():
            session.clear_setting_values()
            session.change_registry(CLASSROOM)
            saved = windows_path(os.path.join(folder, "класс.reg"))
            status, out = run_without_window(session, "/save:" + saved)
            check(status == 0, f"/save of the running user ended with {status}: {out}")

            status, out = run_without_window(session, "/apply:" + saved, "/policy:nonadmins")
            check(status == 0, f"/apply to the policy ended with {status}: {out}")
            check("записаны" in out, f"the console does not say what was written: {out!r}")
            with session.running_program("/policy:nonadmins") as program:
                # Each item's data is its mark: 0 "Отключено", 1 "Включено", 2 "Не задано".
                marks = [data for _, data, _ in session.texts().controls[USER_LIST].items]
                expected = [CHECKED if i in CLASSROOM_MARKS else MIXED if i == MIN_ANIMATE else 0
                            for i in range(len(marks))]
                check(marks == expected, f"the policy shows the marks {marks}, expected {expected}")
                session.press_keys("Escape")
                session.wait_exit(program)
            applied = our_entries(policies)
            check((EXPLORER, "NoRun", 4, (1).to_bytes(4, "little")) in applied, f"NoRun is not set: {applied}")

            backup = windows_path(os.path.join(folder, "backup"))
            status, out = run_without_window(session, "/policy:nonadmins", "/save:" + backup)
            check(status == 0, f"/save of the policy ended with {status}: {out}")
            check(os.path.exists(os.path.join(folder, "backup", "User", "Registry.pol")), "no User\\Registry.pol saved")
            other = os.path.join(folder, "other.reg")
            with open(other, "w", encoding="utf-16") as file:
                file.write(OTHER_FILE)
            status, out = run_without_window(session, "/apply:" + windows_path(other), "/policy:nonadmins")
            check(status == 0 and our_entries(policies) != applied, f"the change was not applied ({status}): {out}")
            status, out = run_without_window(session, "/policy:nonadmins", "/restore:" + backup,
                                             "/log:" + windows_path(os.path.join(folder, "журнал.log")))
            check(status == 0, f"/restore of the backup ended with {status}: {out}")
            check(our_entries(policies) == applied, f"the policy is not back: {our_entries(policies)} != {applied}")
            with open(os.path.join(folder, "журнал.log"), encoding="utf-8-sig") as log:
                check("восстановлено" in log.read(), "the log does not hold the message")
    finally:
        policies.remove()


PUPIL = [(harness.EXPLORER, "NoClose", 1), (harness.EXPLORER, "NoDrives", 5),
         (harness.DESKTOP, "MenuShowDelay", "300"), (harness.WINDOW_METRICS, "MinAnimate", "0"),
         (harness.CONTROL, "WaitToKillServiceTimeout", "5000")]
NORUN_FILE = ("Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
              "\"NoRun\"=dword:00000001\r\n")
NONE_FILE = ("Windows Registry Editor Version 5.00\r\n\r\n"
             "[HKEY_CURRENT_USER\\Software\\Vendor]\r\n\"Other\"=dword:00000001\r\n")


def values_of(export):
    """Every value of a parsed export, keys without values left out."""
    return {(upper, name): value for upper, (_, values) in export.items() for name, value in values.items()}


def one_line(session, folder):
    def written(name, text):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-16") as file:
            file.write(text)
        return windows_path(path)

    with session.registry_restored():
        session.clear_setting_values()
        session.change_registry(PUPIL)
        before = session.export()
        saved = windows_path(os.path.join(folder, "до.reg"))
        status, out = run_without_window(session, "/save:" + saved)
        check(status == 0, f"/save ended with {status}: {out}")

        status, out = run_without_window(session, "/apply:" + written("norun.reg", NORUN_FILE))
        check(status == 0, f"/apply of NoRun ended with {status}: {out}")
        after = session.export()
        difference = harness.describe_difference(before, after)
        # Every loading makes the network policies' key when it is missing, as the window's start does.
        changed = [line for line in difference.strip().splitlines()
                   if line != f"  key added: {harness.NETWORK}"]
        check(len(changed) == 1 and "[NoRun]: None ->" in changed[0],
              "the one-line file changed more than NoRun:\n" + difference)

        status, out = run_without_window(session, "/apply:" + written("none.reg", NONE_FILE))
        check(status == 2, f"a file of none of the settings ended with {status}: {out}")
        check(session.export() == after, "a file of none of the settings changed the registry")

        status, out = run_without_window(session, "/apply:" + written("other.reg", OTHER_FILE))
        check(status == 0, f"/apply of NoFind ended with {status}: {out}")
        status, out = run_without_window(session, "/restore:" + saved)
        check(status == 0, f"/restore ended with {status}: {out}")
        # The values are as saved; a key OK makes when it is missing stays, as after any OK.
        restored = session.export()
        check(values_of(restored) == values_of(before), "/restore did not give back the saved state:\n" +
              harness.describe_difference(before, restored))


def bad_line(session, folder):
    policies = Policies(session)
    try:
        bad = os.path.join(folder, "bad.reg")
        with open(bad, "w", encoding="utf-16") as file:
            file.write(BAD_FILE)
        with session.registry_restored():
            before = session.export()
            for target in ([], ["/policy:nonadmins"]):
                status, out = run_without_window(session, "/apply:" + windows_path(bad), *target)
                check(status == 2, f"exit status {status}, expected 2: {out}")
                check("строка 5" in out and "bad.reg" in out, f"the console does not name the file and line: {out!r}")
            session.refused_options("/aply:" + windows_path(bad), "/policy:nonadmins",
                                    naming=["/aply:", "может быть, /apply?"])
            status, out = run_without_window(session, "/?")
            check(status == 0, f"/? ended with {status}: {out}")
            for line in ["/user:<учётная запись> — ", "/restore:<файл> — ", "/log:<файл> — ", "Код завершения: 0"]:
                check(line in out, f"/? does not list {line!r}: {out!r}")
            after = session.export()
            check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))
        check(not os.path.exists(policies.path("GroupPolicyUsers")), "a policy folder was made for a refused file")
    finally:
        policies.remove()


MENU_FILE = ("Windows Registry Editor Version 5.00\r\n\r\n"
             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
             "\"NoRun\"=dword:00000001\r\n\"Чужое\"=dword:00000002\r\n\"NoFind\"=-\r\n"
             "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"MenuShowDelay\"=\"150\"\r\n")


def load_from_menu(session, folder):
    """"Загрузить из файла..." (the last item of the system menu) with MENU_FILE typed into the real open
    dialog; returns the window's texts once the message after loading is closed."""
    path = os.path.join(folder, "класс.reg")
    with open(path, "w", encoding="utf-16") as file:
        file.write(MENU_FILE)
    session.press_keys("alt+space", "Up", "Return")
    title = dialog_title(session)
    type_file_names(session, title, windows_path(path))
    session.press_keys("Return", title=title)
    wait_closed(session, title)
    check(session.tool_ok("message-box", APP_TITLE, "60"), "no message after loading")
    told = session.tool("message-box", APP_TITLE, "0")
    check("показаны в окне" in told and "пропущены: 1" in told, f"the message says {told!r}")
    session.tool("press-button", APP_TITLE, "OK")
    return session.wait_texts("the file's marks", lambda t: 9 in t.checked(USER_LIST))


def item_marks(texts):
    return [data for _, data, _ in texts.controls[USER_LIST].items]


def menu(session, folder):
    with session.registry_restored():
        session.clear_setting_values()
        # A start without options loads the running user's settings, which makes the Network key.
        session.change_registry([(harness.EXPLORER, "NoClose", 1), (harness.NETWORK, None, "")])
        before = session.export()
        with session.running_program() as program:
            check(session.texts().checked(USER_LIST) == {0}, "the window does not start with NoClose alone")
            window = load_from_menu(session, folder)
            # NoClose is not in the file: it keeps its mark.
            check(window.checked(USER_LIST) == {0, 9, 24}, f"the window shows {sorted(window.checked(USER_LIST))}")
            session.select_item(window, USER_LIST, 24)
            check(session.texts().text(EDIT3) == "150", "the menu delay box does not show the file's value")
            during = session.export()
            check(during == before, "loading the file wrote to the registry:\n" + harness.describe_difference(before, during))
            session.press_keys("Escape")
            session.wait_exit(program)
        after = session.export()
        check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))


def menu_policy(session, folder):
    """On a policy the file's deletion is "Отключено" and what it leaves out "Не задано"; OK writes that."""
    policies = Policies(session)
    try:
        with session.registry_restored():
            before = session.export()
            with session.running_program("/policy:nonadmins") as program:
                marks = item_marks(load_from_menu(session, folder))
                expected = [CHECKED if i in (9, 24) else 0 if i == 6 else MIXED for i in range(len(marks))]
                check(marks == expected, f"the policy's window shows {marks}, expected {expected}")
                session.press_keys("Return")
                check(session.confirm_saved(program) == 0, "OK did not end the program with status 0")
            after = session.export()
            check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))
        written = {(key, value) for key, value, *_ in our_entries(policies)}
        check(written == {(EXPLORER, "NoRun"), (EXPLORER, "**del.NoFind"), (r"Control Panel\Desktop", "MenuShowDelay")},
              f"the policy holds {sorted(written)}")
    finally:
        policies.remove()


CASES = {"classroom": classroom, "one-line": one_line, "bad-line": bad_line, "menu": menu, "menu-policy": menu_policy}


def run(session, *names):
    for name in names:
        with tempfile.TemporaryDirectory(prefix="regtweak-e2e-") as folder:
            CASES[name](session, folder)


if __name__ == "__main__":
    sys.exit(harness.main(run))
