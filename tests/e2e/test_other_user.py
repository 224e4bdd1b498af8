"""Another user's settings, through the real program under Wine.

logged-on: `/user:<SID>` of a user whose hive is loaded (a key below HKEY_USERS) shows that user's
  settings, and OK writes them there and nothing for the running user.
hive-files: `/user:<SID>` of a profile that is not loaded, and `/defaultprofile`, load the profile's
  NTUSER.DAT; it is mounted only for loading and for OK's writes and reload, and the success message waits
  with nothing of the program mounted. Wine discards a mounted hive's changes when it is unloaded (Windows
  writes them to the file), so the writes are seen through OK's reload from the mount: a mark whose value
  OK deletes and one whose value OK sets each read back as written only if the write reached the hive.
  A mount a killed run left behind is unloaded by the next run, on another profile; a second copy on the
  same profile is refused and says why.
own-name: `/user:<own name>` works on the running user as a start without options does.
refused: an unknown account, the system account (SY, S-1-5-18), a group, a profile without its NTUSER.DAT,
  a logged-on user's mandatory profile: the error box, exit status 2, no window and nothing written; a
  policy and a user at once, and an unknown option: the reason on the console, exit status 2, no window, no
  box and nothing written.
chooser: "Выбрать пользователя..." in the system menu lists the profiles; choosing one after a change
  asks first, then the window shows that user's settings.
mandatory: a mandatory profile set up as Microsoft's steps do (the account's CentralProfile names the folder
  C:\\Users\\Mandatory.V6, its hive NTUSER.MAN) is read from that folder, not from the copy the last logon
  left in the profile's own folder, and nothing stays mounted. The program runs as Windows 10 (Wine's
  per-program version), whose suffix is .V6.
names: a mutex of the program's old name ("Global\\RegTweak_Default"), made and held beforehand by another
  process, does not stop `/defaultprofile`; an event under the name the program uses now is refused with
  a message that says it is no copy of the program (exit status 2, no window).
"""

import os
import shutil
import subprocess
import sys
import tempfile
from contextlib import contextmanager

import harness
from harness import APP_TITLE, EXPLORER, GROUP_BOX_1, MAIN_TITLE, USER_LIST, check

PROFILE_LIST = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList"
# Accounts that exist nowhere, so the program names them by their SIDs.
LOGGED_ON = "S-1-5-21-3623811015-3361044348-30300820-1013"
UNLOADED = "S-1-5-21-3623811015-3361044348-30300820-1014"
KIOSK = "S-1-5-21-3623811015-3361044348-30300820-1015"
POLICIES = r"Software\Microsoft\Windows\CurrentVersion\Policies"
DESKTOP = r"Control Panel\Desktop"
# Where the hive files are put together before they are saved.
SCRATCH = r"HKCU\Software\RegTweak E2E hive"
DEFAULT_CAPTION = "Для профиля по умолчанию (новые пользователи)"
DEFAULT_ENTRY = "Профиль по умолчанию (новые пользователи)"
CHOOSER = "Выбор пользователя"


def caption_of(name):
    return f'Для пользователя "{name}"'


class Profiles:
    """Profile folders in a temporary folder, which Windows programs find as %REGTWEAK_E2E_PROFILES%."""

    def __init__(self, session):
        self.unix = tempfile.mkdtemp(prefix="regtweak-profiles-")
        self.windows = "Z:" + self.unix.replace("/", "\\")
        session.env["REGTWEAK_E2E_PROFILES"] = self.windows

    def remove(self):
        shutil.rmtree(self.unix, ignore_errors=True)


def add_profile(session, sid, folder):
    session.tool("reg-set", PROFILE_LIST + "\\" + sid, "ProfileImagePath", "REG_EXPAND_SZ",
                 r"%REGTWEAK_E2E_PROFILES%" + "\\" + folder)


def set_values(session, root, values):
    """values: {(key below root, name): int (REG_DWORD) or str (REG_SZ)}."""
    for (key, name), data in values.items():
        kind = "REG_DWORD" if isinstance(data, int) else "REG_SZ"
        session.tool("reg-set", root + "\\" + key, name, kind, str(data))


def write_hive(session, profiles, folder, values, file="NTUSER.DAT"):
    """A profile folder whose NTUSER.DAT (or the file named) holds values."""
    os.makedirs(os.path.join(profiles.unix, folder), exist_ok=True)
    set_values(session, SCRATCH, values)
    session.tool("hive-save", SCRATCH, profiles.windows + "\\" + folder + "\\" + file)
    session.reg("delete", SCRATCH)


def mounts(session):
    return set(session.tool("subkeys", "HKU").splitlines())


def stored(export, key, name):
    found = export.get(key.upper(), (key, {}))[1].get(name.upper())
    return found and found[1:]


def check_window(window, caption, marks, boxes=None):
    check(window.text(GROUP_BOX_1) == caption, f"group caption {window.text(GROUP_BOX_1)!r}, expected {caption!r}")
    check(window.checked(USER_LIST) == marks,
          f"per-user marks {sorted(window.checked(USER_LIST))}, expected {sorted(marks)}")
    for ident, text in (boxes or {}).items():
        check(window.text(ident) == text, f"box {ident} shows {window.text(ident)!r}, expected {text!r}")


def check_written(export, root, expect):
    """expect: {(key below root, name): (type, data) or None for a value that must be gone}."""
    for (key, name), wanted in expect.items():
        found = stored(export, root + "\\" + key, name)
        check(found == wanted, f"{root}\\{key} [{name}] is {found}, expected {wanted}")


# A flag stored as 2 loads as cleared, so OK deletes it: proof that OK wrote where it should.
OTHER_USER = {(POLICIES + r"\Explorer", "NoClose"): 1, (POLICIES + r"\Explorer", "NoDrives"): 12,
              (POLICIES + r"\Explorer", "NoFind"): 2, (DESKTOP, "MenuShowDelay"): "250"}
OTHER_USER_MARKS = {0, 3, 24}
NO_FIND = 6
OTHER_USER_BOXES = {harness.EDIT1: "CD", harness.EDIT3: "250"}
OTHER_USER_SAVED = {(POLICIES + r"\Explorer", "NoClose"): ("REG_DWORD", "1"),
                    (POLICIES + r"\Explorer", "NoDrives"): ("REG_DWORD", "12"),
                    (POLICIES + r"\Explorer", "NoFind"): None,
                    (DESKTOP, "MenuShowDelay"): ("REG_SZ", "250")}


def running_user_setup(session):
    """The running user restricts Run: their own setting, which no other user's window may show or touch."""
    session.clear_setting_values()
    session.reg("add", EXPLORER, "/v", "NoRun", "/t", "REG_DWORD", "/d", "1")


def logged_on(session, profiles):
    user_root = "HKU\\" + LOGGED_ON
    with session.registry_restored([user_root, PROFILE_LIST, *harness.TREES]):
        running_user_setup(session)
        set_values(session, user_root, OTHER_USER)
        # No hive file in the folder: a loaded hive is worked on where it is.
        add_profile(session, LOGGED_ON, "Nobody")
        before = session.export()
        with session.running_program("/user:" + LOGGED_ON) as program:
            check_window(session.texts(), caption_of(LOGGED_ON), OTHER_USER_MARKS, OTHER_USER_BOXES)
            session.press_keys("Return")
            status = session.confirm_saved(program)
        check(status == 0, f"exit status {status}, expected 0")
        after = session.export()
        check(after == before, "the running user's settings changed:\n" + harness.describe_difference(before, after))
        written = session.export([user_root])
        check_written(written, user_root, OTHER_USER_SAVED)
        # Loading creates the Network policy key in the per-user root it works on.
        network = (user_root + "\\" + POLICIES + r"\Network").upper()
        check(network in written, "the other user's Network policy key was not created")


def hive_files(session, profiles):
    with session.registry_restored([PROFILE_LIST, *harness.TREES]):
        running_user_setup(session)
        write_hive(session, profiles, "Pupil", OTHER_USER)
        write_hive(session, profiles, "Default", {(POLICIES + r"\Explorer", "NoClose"): 1,
                                                   (DESKTOP, "MenuShowDelay"): "300"})
        add_profile(session, UNLOADED, "Pupil")
        session.tool("reg-set", PROFILE_LIST, "Default", "REG_EXPAND_SZ", r"%REGTWEAK_E2E_PROFILES%\Default")
        before = session.export()
        mounted_before = mounts(session)

        # Between loading and OK the window keeps the form, not the hive: that user could log on meanwhile.
        # OK mounts it for its writes and its reload only; the success message waits with it unloaded, so
        # that user may log on (or the session end) while the message is on the screen.
        with session.running_program("/user:" + UNLOADED) as program:
            window = session.texts()
            check_window(window, caption_of(UNLOADED), OTHER_USER_MARKS, OTHER_USER_BOXES)
            check(mounts(session) == mounted_before, "the hive stays mounted while the window only shows it")
            # Off: NoClose, which the hive holds as 1, is deleted. On: NoFind, which the hive holds as 2 (read
            # as off), is set to 1. Loading from the hive after OK leaves a mark whose value is missing as
            # it was, so each reads back as chosen only if OK's write reached the hive.
            for index in (0, NO_FIND):
                window = session.select_item(window, USER_LIST, index)
                marked = index not in window.checked(USER_LIST)
                session.press_keys("space")
                window = session.wait_texts(f"item {index} switched",
                                            lambda t, i=index, m=marked: (i in t.checked(USER_LIST)) == m)
            session.press_keys("Return")
            check(session.tool_ok("message-box", APP_TITLE, "60"), "no success message appeared")
            waiting = mounts(session) - mounted_before
            check(not waiting, f"a hive stays mounted while the success message waits: {sorted(waiting)}")
            check_window(session.texts(), caption_of(UNLOADED), (OTHER_USER_MARKS - {0}) | {NO_FIND},
                         OTHER_USER_BOXES)
            answer = session.tool("end-session", MAIN_TITLE).strip()
            check(answer == "1", f"the window answered {answer!r} to the end of the session")
            status = session.wait_exit(program)
        check(status == 0, f"exit status {status}, expected 0")
        check(mounts(session) == mounted_before, f"a hive stays mounted: {sorted(mounts(session) - mounted_before)}")

        # A run killed in the middle of OK, while it held the hive, leaves the mount behind: one is made here
        # as it would be. The next run, on another profile, unloads it at its start, since no running copy
        # owns it.
        session.tool("hive-load", "RegTweak_" + UNLOADED, profiles.windows + r"\Pupil\NTUSER.DAT")
        left = mounts(session) - mounted_before
        check(left == {"RegTweak_" + UNLOADED}, f"expected the killed run's mount, found {sorted(left)}")

        with session.running_program("/DefaultProfile") as program:
            check_window(session.texts(), DEFAULT_CAPTION, {0, 24}, {harness.EDIT3: "300"})
            check(mounts(session) == mounted_before,
                  f"the killed run's mount was not unloaded: {sorted(mounts(session) - mounted_before)}")
            # A second copy on the profile the first one works on is refused, and says why.
            session.refused_start("/defaultprofile", naming=["другой копии"], beside_window=True)
            session.press_keys("Escape")
            status = session.wait_exit(program)
        check(status == 0, f"exit status {status}, expected 0")
        check(mounts(session) == mounted_before, f"a hive stays mounted: {sorted(mounts(session) - mounted_before)}")
        after = session.export()
        check(after == before, "the running user's settings changed:\n" + harness.describe_difference(before, after))


def own_name(session, profiles):
    """`/user:<own name>` is a start without options: the running user's settings, written in place."""
    with session.registry_restored([*harness.TREES]):
        running_user_setup(session)
        name = session.user_name()
        with session.running_program("/user:" + name) as program:
            check_window(session.texts(), caption_of(name), {9})
            session.press_keys("Return")
            status = session.confirm_saved(program)
        check(status == 0, f"exit status {status}, expected 0")
        check(stored(session.export(), EXPLORER, "NoRun") == ("REG_DWORD", "1"), "the running user's NoRun changed")


def refused(session, profiles):
    kiosk_root = "HKU\\" + KIOSK
    with session.registry_restored([kiosk_root, PROFILE_LIST, *harness.TREES]):
        running_user_setup(session)
        # The folder has no NTUSER.DAT.
        add_profile(session, UNLOADED, "Missing")
        # A kiosk's mandatory profile (NTUSER.MAN and no NTUSER.DAT) whose user is logged on (a key below
        # HKEY_USERS): Windows would throw whatever is written away at that user's logoff.
        os.makedirs(os.path.join(profiles.unix, "Kiosk"), exist_ok=True)
        open(os.path.join(profiles.unix, "Kiosk", "NTUSER.MAN"), "wb").close()
        add_profile(session, KIOSK, "Kiosk")
        set_values(session, kiosk_root, {(POLICIES + r"\Explorer", "NoClose"): 1})
        before = session.export([kiosk_root, PROFILE_LIST, *harness.TREES])
        mounted_before = mounts(session)
        not_a_user = "не является учётной записью пользователя"
        cases = [(["/user:Ученик-нет-такого"], ["Ученик-нет-такого"]),
                 # The system's own account by its SDDL alias and by its SID, and a group.
                 (["/user:SY"], ['"SY"', not_a_user]),
                 (["/user:S-1-5-18"], ['"S-1-5-18"', not_a_user]),
                 (["/user:Administrators"], ['"Administrators"', not_a_user]),
                 (["-user:" + UNLOADED], [UNLOADED, "NTUSER.DAT"]),
                 (["/user:" + KIOSK], [KIOSK, "обязательным профилем"])]
        for args, named in cases:
            session.refused_start(*args, naming=named)
        # A command line the program cannot read is said on the console, never in a box.
        for args, named in [(["/policy:all", "/user:" + LOGGED_ON], ["/policy:all", "только одного"]),
                            (["/user:" + LOGGED_ON, "/quiet"], ['"/quiet"', "Неизвестный параметр"])]:
            session.refused_options(*args, naming=named)
        after = session.export([kiosk_root, PROFILE_LIST, *harness.TREES])
        check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))
        check(mounts(session) == mounted_before, "a hive stays mounted")


def chooser(session, profiles):
    user_root = "HKU\\" + LOGGED_ON
    with session.registry_restored([user_root, PROFILE_LIST, *harness.TREES]):
        running_user_setup(session)
        # Loading the running user's settings makes the Network policy key, as every start does.
        session.change_registry([(harness.NETWORK, None, "")])
        set_values(session, user_root, OTHER_USER)
        add_profile(session, LOGGED_ON, "Nobody")
        before = session.export()
        with session.running_program() as program:
            window = session.texts()
            check_window(window, caption_of(session.user_name()), {9})
            # A change of the running user's marks, which the switch must ask about.
            session.select_item(window, USER_LIST, 1)
            session.press_keys("space")
            session.wait_texts("item 1 marked", lambda t: 1 in t.checked(USER_LIST))
            # The system menu from the keyboard; its last three items are this one and the two exports.
            session.press_keys("alt+space", "Up", "Up", "Up", "Up", "Return")
            check(session.tool_ok("message-box", CHOOSER, "30"), "the choice of user did not open")
            dialog = session.texts(CHOOSER)
            entries = next(c.items for c in dialog.controls.values() if c.items)
            texts = [text for text, _, _ in entries]
            # The default profile comes after the profiles, then the machine's three group policies and the
            # domain's.
            check(texts[-5] == DEFAULT_ENTRY, f"the entry before the group policies is {texts[-5]!r}")
            check(session.user_name() in texts[0], f"the first entry {texts[0]!r} is not the running user")
            other = f"{LOGGED_ON} ({profiles.windows}\\Nobody)"
            check(other in texts[1:-5], f"{other!r} is not among the profiles: {texts}")
            check(entries[0][2], "the running user is not the selected entry")
            session.press_keys(*["Down"] * texts.index(other), "Return", title=CHOOSER)
            check(session.tool_ok("message-box", APP_TITLE, "30"), "the switch did not ask about the change")
            session.tool("press-button", APP_TITLE, "Yes")
            window = session.wait_texts("the other user's settings",
                                        lambda t: t.text(GROUP_BOX_1) == caption_of(LOGGED_ON))
            check_window(window, caption_of(LOGGED_ON), OTHER_USER_MARKS, OTHER_USER_BOXES)
            session.press_keys("Escape")
            status = session.wait_exit(program)
        check(status == 0, f"exit status {status}, expected 0")
        after = session.export()
        check(after == before, "the running user's settings changed:\n" + harness.describe_difference(before, after))


@contextmanager
def held_object(session, kind, name):
    """A named mutex (held) or event made by another process, wintool, for as long as the block runs."""
    with tempfile.TemporaryFile() as out:
        holder = subprocess.Popen(["wine", session.wintool, "hold-object", kind, name, "240"], env=session.env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)

        def made():
            out.seek(0)
            return out.read().startswith(b"held") or holder.poll() is not None

        try:
            harness.wait_until(f"{name} made", made)
            check(holder.poll() is None, f"wintool could not make {name}")
            yield
        finally:
            session.end_program(holder)


def names(session, profiles):
    with session.registry_restored([PROFILE_LIST, *harness.TREES]):
        running_user_setup(session)
        write_hive(session, profiles, "Default", {(POLICIES + r"\Explorer", "NoClose"): 1})
        session.tool("reg-set", PROFILE_LIST, "Default", "REG_EXPAND_SZ", r"%REGTWEAK_E2E_PROFILES%\Default")
        # Any user could make a mutex of the old name, before the administrator starts the program.
        with held_object(session, "mutex", r"Global\RegTweak_Default"):
            with session.running_program("/defaultprofile") as program:
                check_window(session.texts(), DEFAULT_CAPTION, {0})
                session.press_keys("Escape")
                status = session.wait_exit(program)
            check(status == 0, f"exit status {status}, expected 0")
        # Wine has no private namespaces, so there the program's names fall back to the global namespace
        # under this prefix; on Windows no standard user can make a name where the program keeps them.
        with held_object(session, "event", r"Global\RegTweak.RegTweak_Default"):
            # Said to be held by something else, not by another copy.
            session.refused_start("/defaultprofile", naming=["объектом другого типа", "не копия этой программы"],
                                  not_naming=["другой копии"])


def mandatory(session, profiles):
    version = r"HKCU\Software\Wine\AppDefaults\RegTweak.exe"
    with session.registry_restored([version, PROFILE_LIST, *harness.TREES]):
        session.tool("reg-set", version, "Version", "REG_SZ", "win10")
        running_user_setup(session)
        write_hive(session, profiles, "Mandatory.V6", OTHER_USER, "NTUSER.MAN")
        # What the last logon left in the account's own folder: not what Windows loads next time.
        write_hive(session, profiles, "Pupil", {(POLICIES + r"\Explorer", "NoRun"): 1}, "NTUSER.MAN")
        add_profile(session, UNLOADED, "Pupil")
        session.tool("reg-set", PROFILE_LIST + "\\" + UNLOADED, "CentralProfile", "REG_SZ",
                     profiles.windows + r"\Mandatory.V6")
        mounted_before = mounts(session)
        with session.running_program("/user:" + UNLOADED) as program:
            check_window(session.texts(), caption_of(UNLOADED), OTHER_USER_MARKS, OTHER_USER_BOXES)
            check(mounts(session) == mounted_before, "the hive stays mounted while the window only shows it")
            session.press_keys("Escape")
            status = session.wait_exit(program)
        check(status == 0, f"exit status {status}, expected 0")
        check(mounts(session) == mounted_before, f"a hive stays mounted: {sorted(mounts(session) - mounted_before)}")


CASES = {"logged-on": logged_on, "hive-files": hive_files, "own-name": own_name, "refused": refused,
         "chooser": chooser, "names": names, "mandatory": mandatory}


def run(session, *names):
    profiles = Profiles(session)
    try:
        for name in names:
            CASES[name](session, profiles)
    finally:
        profiles.remove()


if __name__ == "__main__":
    sys.exit(harness.main(run))
