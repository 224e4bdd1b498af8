"""The allowed-programs list through the real file-open dialog: three programs chosen in one go, one of
them with a Cyrillic name, are appended in the dialog's order as full paths; Delete removes the selected
one; the dialog opens again on the first file of that choice and Cancel there adds nothing; OK stores the
list as the window shows it, the Cyrillic name intact.
"""

import os
import shutil
import sys
import tempfile

import harness
from harness import BUTTON1, BUTTON2, EXPLORER, LIST_BOX_1, RESTRICT_RUN, USER_LIST, check

# Wine names an untitled open dialog after its locale.
DIALOG_TITLES = ("Open", "Открыть")
# Controls of the dialog: the folder box ("Look in") and the file-name field.
LOOK_IN = 1137
FILE_NAME = 1148
NAMES = ["a.exe", "b.exe", "Программа.exe"]


def dialog_title(session):
    found = harness.wait_until("the file-open dialog",
                               lambda: next((t for t in DIALOG_TITLES if session.tool_ok("wait-window", t, "0")),
                                            None))
    return found


def file_name_field(texts):
    """The dialog's file-name box: the edit control inside the combo boxes of that identifier, listed
    after them."""
    field = texts.controls.get(FILE_NAME)
    check(field is not None and field.cls.lower() == "edit", "the dialog's file-name field was not found")
    return field


def type_file_names(session, title, text):
    """Types into the dialog's file-name field, replacing what it holds, until it shows exactly the text:
    the keyboard map changes under xdotool for each Cyrillic letter, and Wine may drop one then."""
    for _ in range(3):
        session.press_keys("ctrl+a", "BackSpace", title=title)
        session.type_text(text, title=title)
        try:
            session.wait_texts(f"the file-name field to show {text!r}",
                               lambda texts: file_name_field(texts).text == text, title=title, seconds=5)
            return
        except AssertionError:
            continue
    raise AssertionError(f"xdotool could not type {text!r} into the file-name field")


def wait_closed(session, title):
    harness.wait_until(f"the dialog {title!r} to close", lambda: not session.tool_ok("wait-window", title, "0"))


def run(session):
    folder = tempfile.mkdtemp(prefix="regtweak-e2e-")
    try:
        for name in NAMES:
            with open(os.path.join(folder, name), "wb"):
                pass
        windows_folder = "Z:" + folder.replace("/", "\\")
        paths = [windows_folder + "\\" + name for name in NAMES]

        with session.registry_restored():
            session.clear_setting_values()
            # The list is on and empty.
            session.change_registry([(EXPLORER, "RestrictRun", 1), (RESTRICT_RUN, None, "")])
            choose_add_delete_save(session, windows_folder, paths)

            after = session.export()
            explorer = after.get(EXPLORER.upper(), (EXPLORER, {}))[1]
            check(explorer.get("RESTRICTRUN") == ("RestrictRun", "REG_DWORD", "1"),
                  f"RestrictRun is {explorer.get('RESTRICTRUN')}, expected the number 1")
            stored = {name: (kind, data) for name, kind, data in
                      after.get(RESTRICT_RUN.upper(), (RESTRICT_RUN, {}))[1].values()}
            wanted = {"1": ("REG_SZ", paths[0]), "2": ("REG_SZ", paths[2])}
            check(stored == wanted, f"the stored list is {stored}, expected {wanted}")
    finally:
        shutil.rmtree(folder)


def choose_add_delete_save(session, windows_folder, paths):
    with session.running_program() as program:
        texts = session.texts()
        session.select_item(texts, USER_LIST, 15)
        texts = session.wait_texts("the program list after selecting item 15",
                                   lambda t: t.controls[LIST_BOX_1].visible and t.controls[BUTTON1].visible)
        check(texts.entries(LIST_BOX_1) == [], f"the list starts with {texts.entries(LIST_BOX_1)}")

        session.click_control(texts, BUTTON1)
        title = dialog_title(session)
        # The folder first, then the three names in one go.
        type_file_names(session, title, windows_folder)
        session.press_keys("Return", title=title)
        session.wait_texts("the dialog to show the folder",
                           lambda t: t.text(LOOK_IN) == os.path.basename(windows_folder.replace("\\", "/")),
                           title=title)
        type_file_names(session, title, " ".join(f'"{name}"' for name in NAMES))
        session.press_keys("Return", title=title)
        wait_closed(session, title)
        texts = session.wait_texts("three entries in the program list",
                                   lambda t: len(t.entries(LIST_BOX_1)) == 3)
        check(texts.entries(LIST_BOX_1) == paths, f"the list holds {texts.entries(LIST_BOX_1)}, expected {paths}")

        # Delete takes the selected entry only.
        session.click_item(texts, LIST_BOX_1, 1)
        texts = session.wait_texts("the second entry selected", lambda t: t.selected(LIST_BOX_1) == 1)
        session.click_control(texts, BUTTON2)
        remaining = [paths[0], paths[2]]
        texts = session.wait_texts("two entries in the program list",
                                   lambda t: t.entries(LIST_BOX_1) == remaining)

        # The dialog opens on the first file of the last choice; Cancel adds nothing.
        session.click_control(texts, BUTTON1)
        title = dialog_title(session)
        shown = session.texts(title)
        folder_name = windows_folder.rsplit("\\", 1)[1]
        check(shown.text(LOOK_IN) == folder_name and file_name_field(shown).text == "a.exe",
              f"the dialog opened in {shown.text(LOOK_IN)!r} on {file_name_field(shown).text!r}, "
              f"expected {folder_name!r} and 'a.exe'")
        session.press_keys("Escape", title=title)
        wait_closed(session, title)
        texts = session.texts()
        check(texts.entries(LIST_BOX_1) == remaining, f"Cancel changed the list to {texts.entries(LIST_BOX_1)}")

        # Enter on a control that is no button is OK.
        session.click_item(texts, LIST_BOX_1, 0)
        session.wait_texts("the list focused", lambda t: t.focus_id == LIST_BOX_1)
        session.press_keys("Return")
        status = session.confirm_saved(program)
    check(status == 0, f"exit status {status}, expected 0")


if __name__ == "__main__":
    sys.exit(harness.main(run))
