"""The machine's local Group Policy as a target, through the real program under Wine.

planted: a non-administrators policy that already holds another program's entries, and a gpt.ini that
  lists another extension, is chosen from the system menu and with `/policy:nonadmins`; the window shows
  what the policy sets; one change and OK leave every other entry byte for byte and in its order, ours as
  the window showed, the registry extension listed and the user half's version raised; nobody's registry
  changes.
fresh: on a machine with no local policy yet, `/policy:all` and OK make the folder, the file and gpt.ini.
account: `/policy:<own name>` opens that local account's policy; `/policy:Administrators` (a group) is refused.
utf16: a gpt.ini in UTF-16LE with its byte-order mark, as PowerShell 5 writes it, is accepted by
  `/policy:all`, and OK leaves it in UTF-16 with the version raised and its other lines as they were.
layers: with "Все пользователи" restricting the Run command, the non-administrators' policy opens with
  every setting "Не задано"; one setting switched to "Включено" and OK leave it holding that one entry,
  and a setting stepped on to "Отключено" is written as its deletion; "Все пользователи" stays as it was.
damaged: a policy file that is not one is refused (error box naming the file and the byte, status 2) and
  stays byte for byte as it was.
client-acts: "MinAnimate" = "1" (the animation kept on) in the non-administrators' policy shows as
  "Отключено", never "Не задано", and one step to "Не задано" and OK remove that entry alone; then, with
  the program list loaded at "1=a.exe", another program adds "2=c.exe" while the window changes the same
  setting: OK refuses, naming the setting, and the other program's file stays as it wrote it.
other-layers: with "NoRun" set by the computer policy, the running user's window and the
  non-administrators' policy each name that policy in the description pane under "NoRun"'s description,
  the running user's adding that the change made there does not stick.

The policy files are written and read here with a small encoder and parser of the file format of this
test's own, and Samba's parser must read what the program wrote.
"""

import os
import shutil
import struct
import subprocess
import sys

import harness
from harness import GROUP_BOX_1, USER_LIST, check

REGISTRY_EXTENSION = "{35378EAC-683F-11D2-A89A-00C04FBBCFA2}"
USER_TOOL = "{D02B1F73-3407-48AE-BA88-E8213C6761F1}"
# Another client-side extension with its tool, as a second program's policy would list it; its GUID sorts
# before the registry extension's.
OTHER_EXTENSION = "[{0ACDD40C-75AC-47AB-BAA0-BF6DE7E7FE63}{2A8FDC61-2347-4C87-92F6-B05EB91A201A}]"
EXPLORER = r"Software\Microsoft\Windows\CurrentVersion\Policies\Explorer"
NON_ADMINS = "S-1-5-32-545"
CHOOSER = "Выбор пользователя"
NON_ADMINS_ENTRY = "Локальная политика: не администраторы"
READ_POL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "export", "read_pol.py")

REG_SZ, REG_DWORD = 1, 4


def utf16z(text):
    return (text + "\0").encode("utf-16-le")


def entry(key, value, kind, data):
    if kind == REG_DWORD:
        data = struct.pack("<I", data)
    elif kind == REG_SZ:
        data = utf16z(data)
    return ("[".encode("utf-16-le") + utf16z(key) + ";".encode("utf-16-le") + utf16z(value) +
            ";".encode("utf-16-le") + struct.pack("<I", kind) + ";".encode("utf-16-le") +
            struct.pack("<I", len(data)) + ";".encode("utf-16-le") + data + "]".encode("utf-16-le"))


def pol(*entries):
    return b"PReg" + struct.pack("<I", 1) + b"".join(entries)


def parse(data):
    """[(key, value, type, data bytes, raw entry bytes)] of a whole policy file."""
    check(data[:8] == b"PReg\x01\x00\x00\x00", f"not a policy file: {data[:8]!r}")
    found, at = [], 8
    while at < len(data):
        start = at
        check(data[at:at + 2] == b"[\x00", f"no entry at byte {at}")
        at += 2
        fields = []
        for _ in range(2):
            end = at
            while data[end:end + 2] != b"\x00\x00":
                end += 2
            fields.append(data[at:end].decode("utf-16-le"))
            at = end + 4  # the terminator and the ";"
        kind, size = struct.unpack("<I", data[at:at + 4])[0], struct.unpack("<I", data[at + 6:at + 10])[0]
        at += 12
        value = data[at:at + size]
        at += size
        check(data[at:at + 2] == b"]\x00", f"entry at byte {start} is not closed")
        at += 2
        found.append((fields[0], fields[1], kind, value, data[start:at]))
    return found


class Policies:
    """The prefix's System32 policy folders, put back as they were (absent) when the test ends."""

    def __init__(self, session):
        self.system32 = os.path.join(session.env["WINEPREFIX"], "drive_c", "windows", "system32")
        self.folders = [os.path.join(self.system32, "GroupPolicy"), os.path.join(self.system32, "GroupPolicyUsers")]
        for folder in self.folders:
            check(not os.path.exists(folder), f"{folder} exists before the test: it must start without it")

    def path(self, *parts):
        return os.path.join(self.system32, *parts)

    def plant(self, data, *parts):
        os.makedirs(os.path.dirname(self.path(*parts)), exist_ok=True)
        with open(self.path(*parts), "wb") as f:
            f.write(data)

    def read(self, *parts):
        with open(self.path(*parts), "rb") as f:
            return f.read()

    def remove(self):
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)


def gpt_values(text):
    values = {}
    for line in text.split("\r\n"):
        if "=" in line:
            key, value = line.split("=", 1)
            values[key.strip().lower()] = value.strip()
    return values


def samba_entries(data, scratch):
    """The entries as Samba's preg parser reads them (read_pol.py), one line each; the file is written to
    scratch for it and removed."""
    with open(scratch, "wb") as f:
        f.write(data)
    try:
        shown = subprocess.run(["/usr/bin/python3", READ_POL, scratch], capture_output=True, timeout=60)
    finally:
        os.remove(scratch)
    check(shown.returncode == 0, f"Samba's parser refused the file: {shown.stderr.decode(errors='replace')}")
    return shown.stdout.decode("utf-8").splitlines()[1:]


def samba_reads(data, policies):
    samba_entries(data, policies.path("samba-check.pol"))


def choose_from_menu(session, entry_text):
    session.press_keys("alt+space", "Up", "Up", "Up", "Up", "Return")
    check(session.tool_ok("message-box", CHOOSER, "30"), "the choice of user did not open")
    dialog = session.texts(CHOOSER)
    entries = [text for text, _, _ in next(c.items for c in dialog.controls.values() if c.items)]
    check(entries[-4:] == ["Локальная политика: все пользователи", NON_ADMINS_ENTRY,
                           "Локальная политика: администраторы", "Групповая политика домена..."],
          f"the dialog does not end with the three group policies and the domain's: {entries}")
    check(entries[-5] == "Профиль по умолчанию (новые пользователи)",
          f"the group policies do not follow the default profile: {entries}")
    session.press_keys(*["Down"] * entries.index(entry_text), "Return", title=CHOOSER)


def mark_no_find_and_save(session, before, option, policy_name, marks):
    """Starts on the policy, checks its caption and marks, sets "NoFind" (the seventh per-user item) and
    saves; the program must end with status 0 and nobody's registry change."""
    with session.running_program(option) as program:
        window = session.texts()
        check(window.text(GROUP_BOX_1) == "Для локальной политики " + policy_name,
              f"caption {window.text(GROUP_BOX_1)!r}")
        check(window.checked(USER_LIST) == marks, f"marks {sorted(window.checked(USER_LIST))}, expected {marks}")
        session.select_item(window, USER_LIST, 6)
        session.press_keys("space")
        session.wait_texts("item 6 marked", lambda t: 6 in t.checked(USER_LIST))
        session.press_keys("Return")
        status = session.confirm_saved(program)
    check(status == 0, f"exit status {status}, expected 0")
    after = session.export()
    check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))


OTHER_PROGRAM = entry(r"Software\Policies\Other Program", "Setting", REG_DWORD, 5)
OTHER_VALUE = entry(EXPLORER, "NoThumbnailCache", REG_DWORD, 1)
OUR_NO_CLOSE = entry(EXPLORER, "NoClose", REG_DWORD, 1)
OUR_NO_RUN_OFF = entry(EXPLORER, "**del.NoRun", REG_SZ, " ")
OTHER_TEXT = entry(r"Software\Policies\Other Program", "Путь", REG_SZ, r"C:\Программы\x.exe")
PLANTED = pol(OTHER_PROGRAM, OTHER_VALUE, OUR_NO_CLOSE, OUR_NO_RUN_OFF, OTHER_TEXT)
PLANTED_GPT = ("[General]\r\ngPCUserExtensionNames=" + OTHER_EXTENSION + "\r\nVersion=131072\r\n"
               "displayName=Локальная политика\r\n").encode("utf-8")
FOREIGN = [OTHER_PROGRAM, OTHER_VALUE, OTHER_TEXT]


def planted(session, policies):
    policies.plant(PLANTED, "GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol")
    policies.plant(PLANTED_GPT, "GroupPolicyUsers", NON_ADMINS, "gpt.ini")
    with session.registry_restored():
        # A start without options loads the running user's settings, which makes these two keys.
        session.change_registry([(harness.EXPLORER, None, ""), (harness.NETWORK, None, "")])
        before = session.export()
        # From the system menu: the window shows what the policy sets, and Esc writes nothing.
        with session.running_program() as program:
            choose_from_menu(session, NON_ADMINS_ENTRY)
            window = session.wait_texts("the policy's settings",
                                        lambda t: t.text(GROUP_BOX_1) == 'Для локальной политики "Не администраторы"')
            check(window.checked(USER_LIST) == {0}, f"marks {sorted(window.checked(USER_LIST))}, expected [0]")
            session.press_keys("Escape")
            check(session.wait_exit(program) == 0, "Esc did not end the program with status 0")
        check(policies.read("GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol") == PLANTED,
              "Esc changed the policy file")

        mark_no_find_and_save(session, before, "/policy:NonAdmins", '"Не администраторы"', {0})

    written = policies.read("GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol")
    entries = parse(written)
    raws = [raw for *_, raw in entries]
    check([raw for raw in raws if raw in FOREIGN] == FOREIGN,
          "another program's entries were changed, dropped or moved")
    ours = {(key, value): (kind, data) for key, value, kind, data, raw in entries if raw not in FOREIGN}
    check(ours.get((EXPLORER, "NoClose")) == (REG_DWORD, struct.pack("<I", 1)), "NoClose is not written as on")
    check(ours.get((EXPLORER, "NoFind")) == (REG_DWORD, struct.pack("<I", 1)), "NoFind is not written as on")
    check((EXPLORER, "**del.NoRun") in ours, "NoRun, off, is not written as **del.NoRun")
    for key, value in ours:
        check(value.lower() not in ("menushowdelay", "**del.menushowdelay", "minanimate", "**del.minanimate"),
              f"an entry for {key}\\{value}, a value outside the Policies keys, was written")
    samba_reads(written, policies)

    gpt = policies.read("GroupPolicyUsers", NON_ADMINS, "gpt.ini").decode("utf-8")
    values = gpt_values(gpt)
    check(values.get("version") == str(131072 + 65536), f"the version is {values.get('version')!r}")
    check(values.get("gpcuserextensionnames") ==
          OTHER_EXTENSION + "[" + REGISTRY_EXTENSION + USER_TOOL + "]",
          f"the user extension list is {values.get('gpcuserextensionnames')!r}")
    check(values.get("displayname") == "Локальная политика", "another line of gpt.ini was changed")
    # The machine-wide setting is off and there was no computer policy: nothing of it is made.
    check(not os.path.exists(policies.path("GroupPolicy", "Machine", "Registry.pol")),
          "the computer policy's file was made for a setting that is off")


def fresh(session, policies):
    with session.registry_restored():
        mark_no_find_and_save(session, session.export(), "-policy:all", '"Все пользователи"', set())
    entries = parse(policies.read("GroupPolicy", "User", "Registry.pol"))
    check((EXPLORER, "NoFind", REG_DWORD, struct.pack("<I", 1)) in [e[:4] for e in entries],
          "NoFind is not written as on")
    gpt = policies.read("GroupPolicy", "gpt.ini")
    check(b"\r\n" in gpt and b"\n" not in gpt.replace(b"\r\n", b""), "the new gpt.ini does not end its lines with CRLF")
    check(not gpt.startswith(b"\xef\xbb\xbf") and all(b < 0x80 for b in gpt), "the new gpt.ini is not plain ASCII")
    values = gpt_values(gpt.decode("ascii"))
    check(values.get("version") == "65536", f"the version is {values.get('version')!r}")
    check(values.get("gpcfunctionalityversion") == "2", "gPCFunctionalityVersion is not 2")
    check(values.get("gpcuserextensionnames") == "[" + REGISTRY_EXTENSION + USER_TOOL + "]",
          f"the user extension list is {values.get('gpcuserextensionnames')!r}")


def utf16(session, policies):
    planted_gpt = "\ufeff[General]\r\ndisplayName=Компьютерный класс\r\nVersion=3\r\n".encode("utf-16-le")
    policies.plant(planted_gpt, "GroupPolicy", "gpt.ini")
    with session.registry_restored():
        mark_no_find_and_save(session, session.export(), "/policy:all", '"Все пользователи"', set())
    gpt = policies.read("GroupPolicy", "gpt.ini")
    check(gpt.startswith(b"\xff\xfe"), f"gpt.ini lost its UTF-16 byte-order mark: {gpt[:16]!r}")
    text = gpt[2:].decode("utf-16-le")
    check(text == "[General]\r\ndisplayName=Компьютерный класс\r\nVersion=65539\r\ngPCFunctionalityVersion=2\r\n"
                  "gPCUserExtensionNames=[" + REGISTRY_EXTENSION + USER_TOOL + "]\r\n",
          f"gpt.ini after OK: {text!r}")


def damaged(session, policies):
    bad = b"PRef" + PLANTED[4:]
    policies.plant(bad, "GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol")
    with session.registry_restored():
        before = session.export()
        session.refused_start("/policy:nonadmins", naming=["Registry.pol", "байте 0"])
        after = session.export()
        check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))
    check(policies.read("GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol") == bad,
          "the damaged file was changed")
    check(not os.path.exists(policies.path("GroupPolicyUsers", NON_ADMINS, "gpt.ini")), "a gpt.ini was made")


def account(session, policies):
    """`/policy:<local account>` is that account's own policy; a group is refused."""
    name = session.user_name()
    with session.registry_restored():
        with session.running_program("/policy:" + name) as program:
            caption = session.texts().text(GROUP_BOX_1)
            check(caption == f'Для локальной политики "{name}"', f"caption {caption!r}")
            session.press_keys("Escape")
            check(session.wait_exit(program) == 0, "Esc did not end the program with status 0")
        session.refused_start("/policy:Administrators", naming=["не учётная запись пользователя"])
    check(not os.path.exists(policies.path("GroupPolicyUsers")), "a policy folder was made without OK")


NO_RUN_INDEX = 9
ALL_USERS_SETS_NO_RUN = 'включено ("Все пользователи")'


def pane_after_selecting(session, index):
    session.select_item(session.texts(), USER_LIST, index)
    return session.wait_texts("the note under the description",
                              lambda t: "\r\n\r\n" in t.text(harness.MEMO1)).text(harness.MEMO1)


def other_layers(session, policies):
    policies.plant(pol(entry(EXPLORER, "NoRun", REG_DWORD, 1)), "GroupPolicy", "User", "Registry.pol")
    with session.registry_restored():
        session.clear_setting_values()
        with session.running_program() as program:
            pane = pane_after_selecting(session, NO_RUN_INDEX)
            check("\r\n\r\nИтог для " in pane and ALL_USERS_SETS_NO_RUN in pane,
                  f"the pane does not name the outcome and the computer policy: {pane!r}")
            check(pane.endswith(" — изменение здесь временно"),
                  f"the pane does not say the change will not stick: {pane!r}")
            session.press_keys("Escape")
            check(session.wait_exit(program) == 0, "Esc did not end the program with status 0")
        with session.running_program("/policy:nonadmins") as program:
            pane = pane_after_selecting(session, NO_RUN_INDEX)
            check("Итог для не администраторов: " + ALL_USERS_SETS_NO_RUN in pane,
                  f"the pane does not name the outcome for non-administrators: {pane!r}")
            session.press_keys("Escape")
            check(session.wait_exit(program) == 0, "Esc did not end the program with status 0")


def switch_and_save(session, option, steps):
    """Starts on a policy, steps each (item, number of spaces) through its states and saves."""
    with session.running_program(option) as program:
        window = session.texts()
        for item, presses in steps:
            session.select_item(window, USER_LIST, item)
            session.press_keys(*["space"] * presses)
            expected = [1, 0, 2][(presses - 1) % 3]
            window = session.wait_texts(f"item {item} stepped {presses} times",
                                        lambda t, i=item, e=expected: t.marks(USER_LIST)[i] == e)
        session.press_keys("Return")
        status = session.confirm_saved(program)
    check(status == 0, f"exit status {status}, expected 0")


def layers(session, policies):
    """"Все пользователи" restricts the Run command; the non-administrators' policy opens with every
    setting "Не задано", one setting switched to "Включено" and OK leave it holding that one entry and
    nothing else, a setting stepped on to "Отключено" is written as the policy editor writes a disabled
    policy, and "Все пользователи" stays as it was throughout."""
    all_users = pol(entry(EXPLORER, "NoRun", REG_DWORD, 1), entry(EXPLORER, "NoClose", REG_DWORD, 1))
    policies.plant(all_users, "GroupPolicy", "User", "Registry.pol")
    with session.registry_restored():
        before = session.export()
        with session.running_program("/policy:nonadmins") as program:
            window = session.texts()
            check(window.marks(USER_LIST) == [2] * 29, f"marks {window.marks(USER_LIST)}, expected all 2")
            check(window.marks(harness.USERS_LIST) == [2], "the all-users setting is not \"Не задано\"")
            session.press_keys("Escape")
            check(session.wait_exit(program) == 0, "Esc did not end the program with status 0")
        check(not os.path.exists(policies.path("GroupPolicyUsers")), "Esc made a policy folder")

        switch_and_save(session, "/policy:nonadmins", [(6, 1)])  # NoFind: Включено
        written = policies.read("GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol")
        check(written == pol(entry(EXPLORER, "NoFind", REG_DWORD, 1)),
              f"the policy holds more than the one change: {[e[:2] for e in parse(written)]}")
        samba_reads(written, policies)

        switch_and_save(session, "/policy:nonadmins", [(9, 2)])  # NoRun: Включено, then Отключено
        written = policies.read("GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol")
        check(written == pol(entry(EXPLORER, "NoFind", REG_DWORD, 1), entry(EXPLORER, "**del.NoRun", REG_SZ, " ")),
              f"Отключено is not the deletion: {[e[:2] for e in parse(written)]}")
        after = session.export()
        check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))
    check(policies.read("GroupPolicy", "User", "Registry.pol") == all_users, "\"Все пользователи\" changed")
    check(not os.path.exists(policies.path("GroupPolicy", "gpt.ini")), "the computer policy's gpt.ini was made")


MIN_ANIMATE_INDEX = 28
PROGRAM_LIST_INDEX = 15
METRICS = r"Control Panel\Desktop\WindowMetrics"
PROGRAM_LIST_CAPTION = "Ограничение списка программ, которые пользователи могут запускать (Windows 9x и NT)"


def program_list(*programs):
    listed = [entry(EXPLORER + r"\RestrictRun", str(i + 1), REG_SZ, path) for i, path in enumerate(programs)]
    return pol(entry(EXPLORER, "RestrictRun", REG_DWORD, 1), entry(EXPLORER + r"\RestrictRun", "**delvals.", REG_SZ, " "),
               *listed)


def step_item(session, window, item, mark):
    session.select_item(window, USER_LIST, item)
    session.press_keys("space")
    return session.wait_texts(f"item {item} stepped to {mark}", lambda t: t.marks(USER_LIST)[item] == mark)


def client_acts(session, policies):
    file = ("GroupPolicyUsers", NON_ADMINS, "User", "Registry.pol")
    policies.plant(pol(OTHER_PROGRAM, entry(METRICS, "MinAnimate", REG_SZ, "1")), *file)
    with session.registry_restored():
        with session.running_program("/policy:nonadmins") as program:
            window = session.texts()
            shown = window.marks(USER_LIST)[MIN_ANIMATE_INDEX]
            check(shown == 0, f"MinAnimate = \"1\" shows as {shown}, expected 0 (Отключено)")
            step_item(session, window, MIN_ANIMATE_INDEX, 2)
            session.press_keys("Return")
            status = session.confirm_saved(program)
        check(status == 0, f"exit status {status}, expected 0")
        check(policies.read(*file) == pol(OTHER_PROGRAM),
              f"\"Не задано\" left {[e[:2] for e in parse(policies.read(*file))]}")

        policies.plant(program_list("a.exe"), *file)
        changed = program_list("a.exe", "c.exe")
        with session.running_program("/policy:nonadmins") as program:
            window = session.texts()
            check(window.marks(USER_LIST)[PROGRAM_LIST_INDEX] == 1, "the program list is not shown as on")
            policies.plant(changed, *file)  # another program, while the window is open
            step_item(session, window, PROGRAM_LIST_INDEX, 0)
            session.press_keys("Return")
            check(session.tool_ok("message-box", harness.APP_TITLE, "60"), "OK showed nothing")
            text = session.tool("message-box", harness.APP_TITLE, "0")
            check(f'Параметр "{PROGRAM_LIST_CAPTION}" изменён в файле политики другой программой' in text and
                  "Ничего не записано" in text, f"OK does not refuse naming the setting: {text!r}")
            harness.wait_until("the refusal's OK", lambda: session.tool_ok("press-button", harness.APP_TITLE, "OK"))
        check(policies.read(*file) == changed, "OK wrote over the other program's change")


CASES = {"planted": planted, "fresh": fresh, "damaged": damaged, "account": account, "utf16": utf16,
         "layers": layers, "other-layers": other_layers, "client-acts": client_acts}


def run(session, *names):
    for name in names:
        policies = Policies(session)
        try:
            CASES[name](session, policies)
        finally:
            policies.remove()


if __name__ == "__main__":
    sys.exit(harness.main(run))
