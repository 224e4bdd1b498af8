"""Descriptions, value editors, check toggling and the key filters, tried through the real window with the
keyboard and the mouse only.

walk:    the arrow keys through the per-user list show each item's description and the editor of a marked
         item with one; Tab into the all-users list changes nothing until its item is selected.
toggle:  a double-click toggles a mark and updates the editors, the space bar and the check square toggle a
         mark alone; a double-click on the all-users list before it has a current item is an error.
filters: the three boxes keep only the characters they accept, and OK stores what they show.
"""

import os
import re
import sys

import harness
from harness import (BUTTON1, BUTTON2, CONTROL, DESKTOP, EDIT1, EDIT2, EDIT3, EXPLORER, LIST_BOX_1, MEMO1,
                     RESTRICT_RUN, USER_LIST, USERS_LIST, check)

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS_EDITOR = {LIST_BOX_1, BUTTON1, BUTTON2}
USER_EDITORS = {3: {EDIT1}, 15: PROGRAMS_EDITOR, 24: {EDIT3}}


def load_descriptions():
    """The thirty descriptions as the documentation gives them, from the tests' own transcription of it
    (tests/support/documented_settings.h, typed from the documentation and never from the program), so
    that the window is compared with what it should show, not with its own table."""
    transcription = os.path.join(SOURCE_ROOT, "tests", "support", "documented_settings.h")
    with open(transcription, encoding="utf-8") as source:
        text = source.read()
    # Each row: {"User", 6, R"(caption)", "key", "value", "kind", "box",\n R"(description)"}. A raw
    # literal ends at the first )" as in C++.
    row = r'\{"(Users?)", (\d+), R"\((?:.*?)\)", "[^"]*", "[^"]*", "[^"]*", "[^"]*",\s*R"\((.*?)\)"\}'
    rows = re.findall(row, text, re.S)
    table = {(which, int(index)): description for which, index, description in rows}
    # The reading of the transcription is itself checked against texts written out here, typos, doubled
    # blanks and quotes included.
    spot_checks = {
        ("User", 6): 'Когда включен этот параметр команда "Найти" будет удалена  из меню "Пуск".',
        ("User", 28): "Уберает эффект анимации при сворачивании/разворачивании окон",
        ("User", 24): "По умолчанию значение этого ключа равно 400мс — это значение можно уменьшить до 0, "
                      "и открытие меню будет существенно ускорено",
        ("User", 5): 'Удаляет меню "Файл" из инструментальной панели Проводника. (Этот параметр была добавлен '
                     'в Сервисном Пакете 2.)',
    }
    for key, wanted in spot_checks.items():
        check(table.get(key) == wanted, f"description {key} read from the transcription as {table.get(key)!r}")
    check(len(table) == 30 and all(("User", i) in table for i in range(29)) and ("Users", 0) in table,
          f"the description table read from the transcription has {len(table)} rows")
    return table


DESCRIPTIONS = load_descriptions()


def user_text(index):
    return DESCRIPTIONS[("User", index)]


USERS_TEXT = DESCRIPTIONS[("Users", 0)]


def expect(texts, *, user=None, users=None, memo=None, editors=None, focus=None, user_marks=None,
           users_marks=None):
    """Every given expectation of the window at once; returns the failures as text (empty: all hold)."""
    found = []
    if user is not None and texts.selected(USER_LIST) != user:
        found.append(f"per-user selection {texts.selected(USER_LIST)}, expected {user}")
    if users is not None and texts.selected(USERS_LIST) != users:
        found.append(f"all-users selection {texts.selected(USERS_LIST)}, expected {users}")
    if memo is not None and texts.text(MEMO1) != memo:
        found.append(f"description {texts.text(MEMO1)!r}, expected {memo!r}")
    if editors is not None and texts.visible_editors() != set(editors):
        found.append(f"visible editors {sorted(texts.visible_editors())}, expected {sorted(editors)}")
    if focus is not None and texts.focus_id != focus:
        found.append(f"focus on {texts.focus_id}, expected {focus}")
    if user_marks is not None and texts.checked(USER_LIST) != set(user_marks):
        found.append(f"per-user marks {sorted(texts.checked(USER_LIST))}, expected {sorted(user_marks)}")
    if users_marks is not None and texts.checked(USERS_LIST) != set(users_marks):
        found.append(f"all-users marks {sorted(texts.checked(USERS_LIST))}, expected {sorted(users_marks)}")
    return "; ".join(found)


def wait_for(session, step, **expected):
    """Waits until the window shows what `step` should have led to; the failure names what differed."""
    last = [""]

    def probe():
        texts = session.texts()
        last[0] = expect(texts, **expected)
        return None if last[0] else texts

    try:
        return harness.wait_until(step, probe, seconds=20)
    except AssertionError as failure:
        raise AssertionError(f"{failure}: {last[0]}") from None


def wait_text(session, ident, wanted, step):
    return session.wait_texts(f"{step}: box {ident} to hold {wanted!r}",
                              lambda texts: texts.text(ident) == wanted, seconds=20)


def end_without_saving(session, program):
    session.press_keys("Escape")
    status = session.wait_exit(program)
    check(status == 0, f"exit status {status} after Escape, expected 0")


# --- walk ---------------------------------------------------------------------------------------------


def walk(session):
    # Marked: NoClose (no editor), NoDrives stored as 0 (no drive hidden, still set), RestrictRun with an
    # empty list, MenuShowDelay and the all-users setting.
    session.change_registry([(EXPLORER, "NoClose", 1), (EXPLORER, "NoDrives", 0), (EXPLORER, "RestrictRun", 1),
                             (RESTRICT_RUN, None, ""), (DESKTOP, "MenuShowDelay", "400"),
                             (CONTROL, "WaitToKillServiceTimeout", "20000")])
    marks = {0, 3, 15, 24}

    with session.running_program() as program:
        start = session.texts()
        failures = expect(start, user=-1, users=-1, memo="", editors=set(), focus=USER_LIST,
                          user_marks=marks, users_marks={0})
        check(not failures, f"at start-up: {failures}")
        check(start.entries(LIST_BOX_1) == [], f"the empty program list shows {start.entries(LIST_BOX_1)}")

        session.focus_window()
        for index in range(29):
            session.xdotool("key", "Down")
            wait_for(session, f"Down to per-user item {index}", user=index, memo=user_text(index),
                     editors=USER_EDITORS.get(index, set()))
        session.xdotool("key", "Up", "Up", "Up", "Up")
        wait_for(session, "Up to item 24", user=24, memo=user_text(24), editors={EDIT3})

        # Tab moves the focus only: no click event, so the description and the editor stay.
        session.xdotool("key", "Tab")
        wait_for(session, "Tab into the all-users list", focus=USERS_LIST, user=24, users=-1,
                 memo=user_text(24), editors={EDIT3})
        session.xdotool("key", "Down")
        wait_for(session, "Down in the all-users list", users=0, user=24, memo=USERS_TEXT, editors={EDIT2})
        session.xdotool("key", "shift+Tab")
        wait_for(session, "shift+Tab back", focus=USER_LIST, memo=USERS_TEXT, editors={EDIT2})
        session.xdotool("key", "Up")
        wait_for(session, "Up to item 23", user=23, users=0, memo=user_text(23), editors=set())
        session.xdotool("key", "Down")
        wait_for(session, "Down to item 24 again", user=24, memo=user_text(24), editors={EDIT3},
                 user_marks=marks, users_marks={0})

        end_without_saving(session, program)


# --- toggle -------------------------------------------------------------------------------------------


def toggle(session):
    # Only MenuShowDelay is marked; every other setting is absent.
    session.change_registry([(DESKTOP, "MenuShowDelay", "400")])

    with session.running_program() as program:
        texts = session.texts()
        # Below the only all-users item there is no item: a double-click there, before that list ever had
        # a current item, reads the mark at index -1.
        x, y, width, height = texts.controls[USERS_LIST].item_rects[0]
        list_y, list_height = texts.controls[USERS_LIST].rect[1], texts.controls[USERS_LIST].rect[3]
        check(y + 3 * height < list_y + list_height, "the all-users list has no room below its item")
        session.click(texts, x + 100, y + 2 * height, count=2)
        check(session.tool_ok("message-box", harness.APP_TITLE, "30"), "no error box after the double-click")
        shown = session.tool("message-box", harness.APP_TITLE, "0").strip()
        check(shown == "List index out of bounds (-1)", f"the error box says {shown!r}")
        session.tool("press-button", harness.APP_TITLE, "OK")
        wait_until_closed(session)
        texts = wait_for(session, "after the error", users=-1, user_marks={24}, users_marks=set(),
                         editors=set())

        # Double-click on the caption of per-user item 3, unmarked: marked, and its box shows.
        session.click_item(texts, USER_LIST, 3, count=2)
        texts = wait_for(session, "double-click on item 3", user=3, memo=user_text(3), user_marks={3, 24},
                         editors={EDIT1}, focus=USER_LIST)
        session.click_control(texts, EDIT1)
        session.type_text("DB")
        texts = wait_text(session, EDIT1, "DB", "typing into Edit1")
        check(EDIT1 in texts.visible_editors() and texts.focus_id == EDIT1, "Edit1 hid or lost the focus")
        session.click_item(texts, USER_LIST, 3, count=2)
        texts = wait_for(session, "double-click on item 3 again", user=3, user_marks={24}, editors=set(),
                         memo=user_text(3))
        check(texts.text(EDIT1) == "DB", f"hiding Edit1 changed its text to {texts.text(EDIT1)!r}")

        # Space flips the mark of the current item and nothing else: the editors follow at the next
        # click event of a list.
        session.click_item(texts, USER_LIST, 3, count=2)
        wait_for(session, "a third double-click on item 3", user_marks={3, 24}, editors={EDIT1})
        session.press_keys("space")
        wait_for(session, "Space on marked item 3", user=3, user_marks={24}, editors={EDIT1},
                 memo=user_text(3))
        session.xdotool("key", "Down", "Up")
        wait_for(session, "Down and Up back to item 3", user=3, editors=set())
        session.xdotool("key", "space")
        wait_for(session, "Space on unmarked item 3", user=3, user_marks={3, 24}, editors=set())
        session.xdotool("key", "Down", "Up")
        texts = wait_for(session, "Down and Up back to item 3 again", user=3, editors={EDIT1})

        # The check square of another item: selects it and flips its mark, once per press.
        session.click_item(texts, USER_LIST, 5, check_square=True)
        texts = wait_for(session, "a press on item 5's check square", user=5, memo=user_text(5),
                         user_marks={3, 5, 24}, editors=set())
        session.click_item(texts, USER_LIST, 6, check_square=True)
        texts = wait_for(session, "a press on item 6's check square", user=6, user_marks={3, 5, 6, 24})
        session.click_item(texts, USER_LIST, 5, check_square=True)
        texts = wait_for(session, "a second press on item 5's check square", user=5, memo=user_text(5),
                         user_marks={3, 6, 24})

        # The all-users item: a double-click there marks it and shows its box in place of any other.
        session.select_item(texts, USER_LIST, 24)
        texts = wait_for(session, "selecting item 24", user=24, editors={EDIT3})
        session.click_item(texts, USERS_LIST, 0, count=2)
        texts = wait_for(session, "double-click on the all-users item", users=0, users_marks={0},
                         memo=USERS_TEXT, editors={EDIT2}, focus=USERS_LIST)
        session.click_item(texts, USERS_LIST, 0, count=2)
        wait_for(session, "double-click on the all-users item again", users=0, users_marks=set(),
                 editors=set(), user_marks={3, 6, 24})

        end_without_saving(session, program)


def wait_until_closed(session, title=harness.APP_TITLE):
    harness.wait_until(f"the window {title!r} to close", lambda: not session.tool_ok("wait-window", title, "0"))


# --- filters ------------------------------------------------------------------------------------------


def filters(session):
    session.change_registry([(EXPLORER, "NoDrives", 0), (DESKTOP, "MenuShowDelay", "400"),
                             (CONTROL, "WaitToKillServiceTimeout", "20000")])

    with session.running_program() as program:
        texts = session.texts()
        session.click_item(texts, USER_LIST, 3)
        texts = wait_for(session, "a click on item 3", user=3, editors={EDIT1})
        session.click_control(texts, EDIT1)
        # Each step ends with a character the box takes: once it shows, every refused one before it has
        # been through the filter.
        drive_steps = [
            ("C", "C"),
            ("ca1 CA", "CA"),       # lower-case, a digit, a blank and a repeat are refused
            ("ACZB", "CAZB"),      # "A" is already there
        ]
        for typed, wanted in drive_steps:
            session.type_text(typed)
            wait_text(session, EDIT1, wanted, f"typing {typed!r} into Edit1")
        session.xdotool("key", "BackSpace", "BackSpace")
        wait_text(session, EDIT1, "CA", "backspace in Edit1")
        session.type_text("aB")
        wait_text(session, EDIT1, "CAB", "typing 'aB' into Edit1")

        session.select_item(texts, USER_LIST, 24)
        texts = wait_for(session, "selecting item 24", user=24, editors={EDIT3})
        session.click_control(texts, EDIT3)
        session.press_keys("End")
        session.type_text("-a,+ 1")
        wait_text(session, EDIT3, "4001", "typing '-a,+ 1' into Edit3")
        session.xdotool("key", "BackSpace", "BackSpace")
        session.type_text("x9")
        wait_text(session, EDIT3, "409", "backspace and 'x9' in Edit3")

        session.click_item(texts, USERS_LIST, 0)
        texts = wait_for(session, "a click on the all-users item", users=0, editors={EDIT2})
        session.click_control(texts, EDIT2)
        session.press_keys("End", *["BackSpace"] * 5)
        wait_text(session, EDIT2, "", "emptying Edit2")
        session.type_text("1-5a0,")
        session.type_text("7")
        wait_text(session, EDIT2, "1507", "typing '1-5a0,7' into Edit2")

        # Enter in a box is OK: the boxes are stored as they show.
        session.press_keys("Return")
        status = session.confirm_saved(program)
    check(status == 0, f"exit status {status}, expected 0")

    after = session.export()
    stored = {
        (EXPLORER, "NoDrives"): ("REG_DWORD", "7"),  # A, B and C
        (DESKTOP, "MenuShowDelay"): ("REG_SZ", "409"),
        (CONTROL, "WaitToKillServiceTimeout"): ("REG_SZ", "1507"),
    }
    for (key, name), wanted in stored.items():
        found = after.get(key.upper(), (key, {}))[1].get(name.upper())
        check(found is not None and found[1:] == wanted, f"{key} [{name}] is {found}, expected {wanted}")


MODES = {"walk": walk, "toggle": toggle, "filters": filters}


def run(session, mode):
    with session.registry_restored():
        session.clear_setting_values()
        MODES[mode](session)


if __name__ == "__main__":
    sys.exit(harness.main(run))
