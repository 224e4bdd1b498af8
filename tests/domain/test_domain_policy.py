"""A domain's Group Policy object as the program's target, end to end: the real exe under Wine binds to the
Samba domain controller of scripts/test-domain.sh with wldap32, reaches the object's folder through the
prefix's dosdevices/unc link to the controller's sysvol, and is checked with Samba's own tools: ldbsearch
for versionNumber and the extension names, Samba's preg parser for the files, and GPT.INI's bytes.

Under Wine 8 a bind with no credential (as the running user) crashes inside wldap32, so every case binds
with the program's remembered credential for the domain, planted in the prefix as an administrator would
save it; the order of the binds is tested natively (domain_bind_tests)."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import directory  # noqa: E402
import harness  # noqa: E402
from harness import GROUP_BOX_1, USER_LIST, check  # noqa: E402
import test_local_policy  # noqa: E402
from test_local_policy import EXPLORER, OTHER_PROGRAM, OTHER_TEXT, REG_DWORD, entry, parse, pol  # noqa: E402

DOMAIN = os.environ.get("REGTWEAK_DC_DOMAIN", "adtest.lan")
NAME = os.environ.get("REGTWEAK_DC_GPO_NAME", "Классы")
GUID = os.environ.get("REGTWEAK_DC_GPO", "")
WHERE = ["/gpo:" + NAME, "/domain:" + DOMAIN, "/dc:" + os.environ.get("REGTWEAK_DC_IP", "127.0.0.1")]
CAPTION = 'Для групповой политики "%s" (домен %s)' % (NAME, DOMAIN)
CREDENTIAL = "RegTweak/" + DOMAIN
REGISTRY_PAIR = "[{35378EAC-683F-11D2-A89A-00C04FBBCFA2}{0F6B957E-509E-11D1-A7CC-0000F87571E3}]"
NO_RUN_ITEM = 9
NO_RUN = entry(EXPLORER, "NoRun", REG_DWORD, 1)
NO_CLOSE = entry(EXPLORER, "NoClose", REG_DWORD, 1)
PLANTED = pol(OTHER_PROGRAM, OTHER_TEXT)


def user_pol():
    return os.path.join(directory.policy_folder(GUID), "User", "Registry.pol")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def samba_entries(data):
    return test_local_policy.samba_entries(data, os.path.join(os.environ["REGTWEAK_DC_DIR"], "..", "samba-check.pol"))


def remember(session, user, password):
    session.tool("credential-write", CREDENTIAL, user, stdin=password + "\n")


def reg_file(*values):
    text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\%s]\r\n" % EXPLORER
    text += "".join('"%s"=dword:00000001\r\n' % value for value in values)
    path = os.path.join(os.environ["REGTWEAK_DC_DIR"], "..", "apply.reg")
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        f.write(text)
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def state():
    gpo = directory.policy_object(GUID)
    return read(user_pol()), directory.gpt_ini(GUID), gpo["versionNumber"], gpo.get("gPCUserExtensionNames")


def window_ok(session):
    """Another program's entries in the user half; NoRun set to "Включено" in the window and OK pressed."""
    with open(user_pol(), "wb") as f:
        f.write(PLANTED)
    with session.running_program(*WHERE) as program:
        window = session.texts()
        check(window.text(GROUP_BOX_1) == CAPTION, f"caption {window.text(GROUP_BOX_1)!r}, expected {CAPTION!r}")
        check(window.checked(USER_LIST) == set(), f"marks {sorted(window.checked(USER_LIST))} on an empty policy")
        session.select_item(window, USER_LIST, NO_RUN_ITEM)
        session.press_keys("space")
        session.wait_texts("NoRun marked", lambda t: NO_RUN_ITEM in t.checked(USER_LIST))
        session.press_keys("Return")
        check(session.confirm_saved(program) == 0, "OK did not end the program with status 0")
    data, gpt, version, extensions = state()
    check([e[4] for e in parse(data)] == [OTHER_PROGRAM, OTHER_TEXT, NO_RUN],
          f"the file holds {[e[:3] for e in parse(data)]}")
    entries = samba_entries(data)
    check(entries[-1] == "\t".join([EXPLORER, "NoRun", "4", "4", "1"]), f"Samba reads {entries}")
    check(len(entries) == 3, f"Samba reads {entries}")
    check(gpt == b"[General]\r\nVersion=65536\r\n", f"GPT.INI is {gpt!r}")
    check(version == "65536", f"versionNumber {version}, expected 65536 (the user half raised)")
    check(extensions == REGISTRY_PAIR, f"gPCUserExtensionNames {extensions!r}")


def apply_no_close(session):
    """/apply: of a .reg that sets NoClose alone changes only NoClose there: the other program's entries
    and NoRun, which the file does not state, stay byte for byte."""
    before = parse(read(user_pol()))
    status, out, _ = session.wine(session.exe, *WHERE, "/apply:" + reg_file("NoClose"))
    check(status == 0, f"/apply exited {status}: {out!r}")
    data, gpt, version, extensions = state()
    after = [e[4] for e in parse(data)]
    check(after[:2] == [OTHER_PROGRAM, OTHER_TEXT] and sorted(after[2:]) == sorted([NO_RUN, NO_CLOSE]),
          f"the file holds {[e[:3] for e in parse(data)]}")
    check(len(samba_entries(data)) == len(before) + 1, "Samba reads another number of entries")
    check(gpt == b"[General]\r\nVersion=131072\r\n", f"GPT.INI is {gpt!r}")
    check(version == "131072", f"versionNumber {version}, expected 131072")
    check(extensions == REGISTRY_PAIR, f"gPCUserExtensionNames {extensions!r}")


def save(session):
    """/save: of the domain policy writes what it sets, and changes nothing of it."""
    before = state()
    path = os.path.join(os.environ["REGTWEAK_DC_DIR"], "..", "saved.reg")
    status, out, _ = session.wine(session.exe, *WHERE, "/save:Z:" + os.path.abspath(path).replace("/", "\\"))
    check(status == 0, f"/save exited {status}: {out!r}")
    with open(path, "rb") as f:
        saved = f.read().decode("utf-16")
    for line in ('"NoRun"=dword:00000001', '"NoClose"=dword:00000001'):
        check(line in saved, f"the saved file does not hold {line}: {saved!r}")
    check(state() == before, "/save changed the policy")


def changed_meanwhile(session):
    """versionNumber raised by another editor after the window loaded: OK writes nothing and says why."""
    with session.running_program(*WHERE) as program:
        window = session.texts()
        check(NO_RUN_ITEM in window.checked(USER_LIST), "NoRun is not marked after loading")
        directory.set_version(GUID, 131073)
        before = state()
        session.select_item(window, USER_LIST, 0)
        session.press_keys("space")
        session.wait_texts("NoClose changed", lambda t: 0 not in t.checked(USER_LIST))
        session.press_keys("Return")
        check(session.tool_ok("message-box", harness.APP_TITLE, "60"), "OK showed no message")
        text = session.tool("message-box", harness.APP_TITLE, "0")
        for part in ('"' + NAME + '"', "другой администратор", "номер версии в каталоге (был 131072, стал 131073)",
                     "Ничего не записано"):
            check(part in text, f"the refusal does not say {part!r}: {text!r}")
        harness.wait_until("the refusal's OK", lambda: session.tool_ok("press-button", harness.APP_TITLE, "OK"))
        check(state() == before, "OK wrote after another editor's change")
        session.end_program(program)


def no_rights(session):
    """A domain user without the right to edit the object: the modify is refused naming the right, and the
    files already written are put back."""
    subprocess.run(["samba-tool", "user", "create", "pupil", "Pupil-Pass-1", "-H", os.environ["REGTWEAK_DC_URL"],
                    "-U", "%s%%%s" % (os.environ["REGTWEAK_DC_ADMIN"], os.environ["REGTWEAK_DC_PASSWORD"])],
                   check=True, capture_output=True, timeout=60)
    before = state()
    remember(session, "ADTEST\\pupil", "Pupil-Pass-1")
    try:
        status, out, _ = session.wine(session.exe, *WHERE, "/apply:" + reg_file("NoFind"))
    finally:
        remember(session, "ADTEST\\" + os.environ["REGTWEAK_DC_ADMIN"], os.environ["REGTWEAK_DC_PASSWORD"])
    check(status == 1, f"/apply without the right exited {status}: {out!r}")
    for part in ("нет права изменять объект групповой политики", "«Изменение параметров»",
                 "Уже записанные файлы возвращены к прежнему виду"):
        check(part in out, f"the refusal does not say {part!r}: {out!r}")
    check(state() == before, "the files or the directory changed although the modify was refused")


CASES = {"window-ok": window_ok, "apply-no-close": apply_no_close, "save": save, "changed-meanwhile": changed_meanwhile,
         "no-rights": no_rights}


def run(session, *names):
    remember(session, "ADTEST\\" + os.environ["REGTWEAK_DC_ADMIN"], os.environ["REGTWEAK_DC_PASSWORD"])
    try:
        for name in names:
            CASES[name](session)
    finally:
        session.tool("credential-delete", CREDENTIAL)


if __name__ == "__main__":
    sys.exit(harness.main(run))
