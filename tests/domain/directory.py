"""The test domain as Samba's own tools see it: the oracles of the domain tests. Each reads the
directory over LDAP with ldbsearch, as the administrator of the scratch domain (scripts/test-domain.sh
exports where it is), and a policy object's files straight from the controller's sysvol folder."""

import base64
import os
import subprocess

POLICIES = "CN=Policies,CN=System," + os.environ.get("REGTWEAK_DC_BASE", "DC=adtest,DC=lan")


def _credentials():
    return "%s%%%s" % (os.environ["REGTWEAK_DC_ADMIN"], os.environ["REGTWEAK_DC_PASSWORD"])


def _records(text):
    """ldbsearch's LDIF as a list of {attribute: [values]}; folded lines joined, base64 decoded."""
    records, current, lines = [], None, []
    for raw in text.splitlines():
        if raw.startswith(" ") and lines:
            lines[-1] += raw[1:]
        else:
            lines.append(raw)
    for line in lines:
        if line.startswith("#"):
            continue
        if not line:
            current = None
            continue
        name, _, value = line.partition(":")
        if value.startswith(": "):
            value = base64.b64decode(value[2:]).decode("utf-8")
        else:
            value = value[1:] if value.startswith(" ") else value
        if name == "dn":
            current = {}
            records.append(current)
        if current is not None:
            current.setdefault(name, []).append(value)
    return records


def search(base, scope, expression, *attributes):
    out = subprocess.run(
        ["ldbsearch", "-H", os.environ["REGTWEAK_DC_URL"], "-U", _credentials(), "-b", base, "-s", scope,
         expression, *attributes],
        check=True, capture_output=True, timeout=60).stdout.decode("utf-8")
    return _records(out)


def policy_object(guid):
    """The groupPolicyContainer {GUID}'s attributes (single values as strings, absent ones missing)."""
    found = search("CN=%s,%s" % (guid, POLICIES), "base", "(objectClass=groupPolicyContainer)",
                   "displayName", "versionNumber", "gPCFileSysPath", "gPCUserExtensionNames",
                   "gPCMachineExtensionNames")
    assert len(found) == 1, found
    return {name: values[0] for name, values in found[0].items()}


def set_version(guid, version):
    """Another editor's raise of versionNumber, through Samba's ldbmodify."""
    ldif = "dn: CN=%s,%s\nchangetype: modify\nreplace: versionNumber\nversionNumber: %d\n" % (
        guid, POLICIES, version)
    subprocess.run(["ldbmodify", "-H", os.environ["REGTWEAK_DC_URL"], "-U", _credentials()],
                   input=ldif.encode("utf-8"), check=True, capture_output=True, timeout=60)


def policy_folder(guid):
    """The object's folder in the controller's sysvol on disk."""
    domain = os.environ["REGTWEAK_DC_DOMAIN"]
    return os.path.join(os.environ["REGTWEAK_DC_SYSVOL"], domain, "Policies", guid)


def gpt_ini(guid):
    with open(os.path.join(policy_folder(guid), "GPT.INI"), "rb") as f:
        return f.read()
