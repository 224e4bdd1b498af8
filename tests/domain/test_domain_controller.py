"""The scratch domain itself, before any test of the program trusts it: the policy object that
samba-tool made for a Cyrillic display name is found by that name in the directory, starts at version 0
in the directory and in its GPT.INI, and has its two empty halves on the controller's sysvol."""

import os
import sys

import directory


def main(guid, name):
    found = directory.search(directory.POLICIES, "one", "(displayName=%s)" % name, "cn")
    assert [r["dn"][0] for r in found] == ["CN=%s,%s" % (guid, directory.POLICIES)], found
    gpo = directory.policy_object(guid)
    assert gpo["displayName"] == name, gpo
    assert gpo["versionNumber"] == "0", gpo
    assert "gPCUserExtensionNames" not in gpo and "gPCMachineExtensionNames" not in gpo, gpo
    # The path names the domain, not the controller's address: the program must map it to a server.
    assert gpo["gPCFileSysPath"].lower() == (
        "\\\\%s\\sysvol\\%s\\policies\\%s" % (os.environ["REGTWEAK_DC_DOMAIN"],
                                              os.environ["REGTWEAK_DC_DOMAIN"], guid)).lower(), gpo
    assert directory.gpt_ini(guid) == b"[General]\r\nVersion=0\r\n", directory.gpt_ini(guid)
    for half in ("User", "Machine"):
        folder = os.path.join(directory.policy_folder(guid), half)
        assert os.path.isdir(folder) and not os.listdir(folder), folder
    print("test domain: %s %s ok" % (name, guid))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
