"""Prints the entries of a Registry.pol file as samba's parser sees them, one per line:
keyname, valuename, type and data separated by tabs; REG_SZ data as text, REG_DWORD as a decimal
number, anything else as hex. Run with the system python that carries python3-samba."""

import sys

from samba.dcerpc import preg
from samba.ndr import ndr_unpack


def show(data):
    if isinstance(data, int):
        return str(data)
    if isinstance(data, str):
        return data
    return bytes(data).hex()


def main(path):
    with open(path, "rb") as f:
        pol = ndr_unpack(preg.file, f.read())
    out = sys.stdout.buffer
    out.write(("header %s %d\n" % (pol.header.signature, pol.header.version)).encode("utf-8"))
    for e in pol.entries:
        line = "\t".join([e.keyname, e.valuename, str(e.type), str(e.size), show(e.data)])
        out.write((line + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
