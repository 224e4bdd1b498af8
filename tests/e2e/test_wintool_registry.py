"""wintool's registry commands, which every end-to-end test trusts to see and put back the registry: what
reg-set stores reads back exactly through reg-export, and reg-restore undoes any change to a tree."""

import sys

import harness
from harness import check

SCRATCH = r"HKCU\Software\RegTweak e2e scratch"

# (name, type as reg-set takes it, data as given, readable type and data as reg-export prints them)
VALUES = [
    ("Путь", "REG_SZ", r"C:\Программы\a|b.exe", "REG_SZ", r"C:\Программы\a|b.exe"),
    ("empty", "REG_SZ", "", "REG_SZ", ""),
    ("a|b\\c", "REG_EXPAND_SZ", "%PATH%\ttab", "REG_EXPAND_SZ", "%PATH%\ttab"),
    ("dword", "REG_DWORD", "-1", "REG_DWORD", "4294967295"),
    ("qword", "REG_QWORD", "0x100000000", "REG_QWORD", "4294967296"),
    ("binary", "REG_BINARY", "00ff10", "REG_BINARY", "00ff10"),
    ("no terminator", "REG_SZ:hex", "410042", "REG_SZ:hex", "410042"),
    ("short dword", "REG_DWORD:hex", "0102", "REG_DWORD:hex", "0102"),
    ("multi", "REG_MULTI_SZ:hex", "61000000620000000000", "REG_MULTI_SZ", "a\0b\0"),
]


def value(export, path, name):
    return export.get(path.upper(), (path, {}))[1].get(name.upper())


def run(session):
    with session.registry_restored([SCRATCH]):
        for name, kind, data, _, _ in VALUES:
            session.tool("reg-set", SCRATCH, name, kind, data)
        session.tool("reg-set", SCRATCH + r"\Дочерний", "inner", "REG_SZ", "x")
        stored = session.export([SCRATCH])
        for name, _, _, shown_type, shown in VALUES:
            found = value(stored, SCRATCH, name)
            check(found == (name, shown_type, shown), f"[{name}] reads back as {found}")

        saved = session.tool("reg-export", "--raw", SCRATCH)
        session.tool("reg-set", SCRATCH, "Путь", "REG_DWORD", "7")
        session.tool("reg-set", SCRATCH, "added", "REG_SZ", "new")
        session.reg("delete", SCRATCH, "/v", "binary")
        session.tool("reg-set", SCRATCH + r"\Дочерний\Новый", "deep", "REG_SZ", "y")
        session.reg("delete", SCRATCH + r"\Дочерний", "/v", "inner")
        session.tool("reg-restore", SCRATCH, stdin=saved)
        restored = session.export([SCRATCH])
        check(restored == stored, "restore left differences:\n" + harness.describe_difference(stored, restored))

        # A flat restore puts back the key's own values and leaves its subkeys alone.
        flat = session.tool("reg-export", "--raw", "--flat", SCRATCH)
        session.tool("reg-set", SCRATCH, "dword", "REG_DWORD", "3")
        session.tool("reg-set", SCRATCH + r"\Дочерний", "kept", "REG_SZ", "z")
        session.tool("reg-restore", "--flat", SCRATCH, stdin=flat)
        after_flat = session.export([SCRATCH])
        check(value(after_flat, SCRATCH, "dword") == ("dword", "REG_DWORD", "4294967295"),
              "a flat restore did not put the key's own value back")
        check(value(after_flat, SCRATCH + r"\Дочерний", "kept") is not None,
              "a flat restore touched a subkey")

    check(session.tool("reg-export", SCRATCH) == "", "restoring a key that did not exist left it behind")


if __name__ == "__main__":
    sys.exit(harness.main(run))
