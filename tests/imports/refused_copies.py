#!/usr/bin/env python3
"""scripts/check-imports must refuse the bad exe as built, and each copy of it spoilt in one more way,
naming the reason each was made for: a check that passes one, or refuses it only for the reasons the exe
already had, has stopped reading that part of the file.

    tests/imports/refused_copies.py BAD_EXE

The copies are made here from the PE format itself (Microsoft's "PE Format" page), not through pefile,
which the check reads the file with, and are deleted afterwards."""

import pathlib
import struct
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
CHECK = ROOT / "scripts" / "check-imports"

IMPORT_DIRECTORY = 1
API_SET = b"api-ms-win-core-synch-l1-2-0.dll"


class Layout:
    """Where the fields a copy changes lie in the file."""

    def __init__(self, data):
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
        self.optional = pe + 24
        self.sections = []
        for i in range(sections):
            header = self.optional + optional_size + 40 * i
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((header, virtual_size, virtual_address, raw_size, raw_pointer))

    def directory(self, index):
        """The file offset of a data directory's (address, size) pair."""
        return self.optional + 112 + 8 * index

    def section_of(self, rva):
        return next(s for s in self.sections if s[2] <= rva < s[2] + max(s[1], s[3]))

    def offset(self, rva):
        _, _, virtual_address, _, raw_pointer = self.section_of(rva)
        return raw_pointer + rva - virtual_address


def truncated(data, layout):
    # Cut inside the first import descriptor: the headers still read, the table does not.
    rva = struct.unpack_from("<I", data, layout.directory(IMPORT_DIRECTORY))[0]
    return data[:layout.offset(rva) + 10]


def zeroed_import_directory(data, layout):
    copy = bytearray(data)
    struct.pack_into("<II", copy, layout.directory(IMPORT_DIRECTORY), 0, 0)
    return bytes(copy)


def subsystem_6_2(data, layout):
    copy = bytearray(data)
    struct.pack_into("<HH", copy, layout.optional + 48, 6, 2)  # MajorSubsystemVersion, MinorSubsystemVersion
    return bytes(copy)


def api_set_import(data, layout):
    # The first import descriptor's DLL name becomes an API set's, written into the slack between the
    # import section's virtual size and its raw data, which the section then covers.
    copy = bytearray(data)
    rva = struct.unpack_from("<I", data, layout.directory(IMPORT_DIRECTORY))[0]
    header, virtual_size, virtual_address, raw_size, raw_pointer = layout.section_of(rva)
    start = (virtual_size + 15) & ~15
    if start + len(API_SET) + 1 > raw_size:
        sys.exit(f"refused_copies: no room for a DLL name after the import section's {virtual_size:#x} bytes")
    copy[raw_pointer + start:raw_pointer + start + len(API_SET) + 1] = API_SET + b"\0"
    struct.pack_into("<I", copy, header + 8, start + len(API_SET) + 1)
    struct.pack_into("<I", copy, layout.offset(rva) + 12, virtual_address + start)
    return bytes(copy)


def delay_names_outside_raw_data(data, layout):
    # GNU ld leaves the delay import directory empty (see scripts/check-imports), so the descriptor is
    # found by its bytes: attribute 1, then the offsets of uxtheme.dll's name, its handle, its address
    # table and its name table. The name table moves into a section that has no raw data (.bss).
    name = data.find(b"uxtheme.dll\0")
    name_rva = next(s[2] + name - s[4] for s in layout.sections if s[4] <= name < s[4] + s[3])
    descriptor = data.find(struct.pack("<II", 1, name_rva))
    if name < 0 or descriptor < 0:
        sys.exit("refused_copies: the bad exe has no delay-load descriptor of uxtheme.dll to move")
    no_raw = next(s for s in layout.sections if s[3] == 0 and s[1] >= 16)
    copy = bytearray(data)
    struct.pack_into("<I", copy, descriptor + 16, no_raw[2] + 8)
    return bytes(copy)


# Each copy, and the reason the check must give for it.
COPIES = [
    ("as built", lambda data, layout: data, [
        "USER32.dll GetDpiForWindow: not in Windows 7 SP1",
        "uxtheme.dll OpenThemeDataForDpi (delay-loaded): not in Windows 7 SP1",
        "functions imported, fewer than the",
    ]),
    ("truncated inside its import table", truncated, [
        "cannot be read as a 64-bit PE image", 'Corrupt header "IMAGE_IMPORT_DESCRIPTOR"']),
    ("import directory zeroed", zeroed_import_directory, ["no import table"]),
    ("subsystem version 6.2", subsystem_6_2, ["MajorSubsystemVersion.MinorSubsystemVersion = 6.2: newer than Windows 7"]),
    ("an API set imported", api_set_import, [f"{API_SET.decode()}: not a Windows 7 system DLL"]),
    ("a delay-load name table outside the raw data", delay_names_outside_raw_data,
     ["cannot be read as a 64-bit PE image", "uxtheme.dll", "outside the file's raw data"]),
]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tests/imports/refused_copies.py BAD_EXE")
    data = pathlib.Path(sys.argv[1]).read_bytes()
    layout = Layout(data)
    failed = False
    with tempfile.TemporaryDirectory(prefix="regtweak-imports-") as scratch:
        for label, make, reasons in COPIES:
            copy = pathlib.Path(scratch) / f"{label.replace(' ', '_')}.exe"
            copy.write_bytes(make(data, layout))
            # The check runs on the system python, which carries Debian's pefile.
            result = subprocess.run([str(CHECK), str(copy)], capture_output=True, text=True)
            output = result.stdout + result.stderr
            missing = [r for r in reasons if r not in output]
            if result.returncode == 0 or missing:
                failed = True
                print(output, end="")
                verdict = "passed" if result.returncode == 0 else f"refused without saying {missing}"
                print(f"refused_copies: scripts/check-imports {verdict} on the bad exe {label}", file=sys.stderr)
    if failed:
        return 1
    print(f"check-imports: windows7_bad_imports.exe and {len(COPIES) - 1} spoilt copies of it refused, "
          f"each for the reasons it was made with")
    return 0


if __name__ == "__main__":
    sys.exit(main())
