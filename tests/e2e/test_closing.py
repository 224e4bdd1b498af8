"""Esc and Alt+F4 end the program with status 0 and write nothing.

The registry starts in a state that any write of the settings would change (a flag stored as 2 and one
stored as text, which saving would delete), so a stray save cannot go unnoticed.
"""

import sys

import harness

KEYS = {"escape": ["Escape"], "alt-f4": ["alt+F4"]}


def run(session, how):
    with session.registry_restored():
        session.add_unrelated_values()
        session.reg("add", harness.EXPLORER, "/v", "NoClose", "/t", "REG_DWORD", "/d", "2")
        session.reg("add", harness.EXPLORER, "/v", "NoFind", "/t", "REG_SZ", "/d", "1")
        before = session.export()

        with session.running_program() as program:
            session.press_keys(*KEYS[how])
            status = session.wait_exit(program)

        harness.check(status == 0, f"exit status {status}, expected 0")
        after = session.export()
        harness.check(after == before, "the registry changed:\n" + harness.describe_difference(before, after))


if __name__ == "__main__":
    sys.exit(harness.main(run))
