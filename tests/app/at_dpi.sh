#!/usr/bin/env bash
# at_dpi.sh DPI WINE_EXEC PROGRAM [ARGS...]: runs PROGRAM under Wine with the screen at DPI, as on a machine
# whose user chose that scale, tells it the DPI in REGTWEAK_TEST_DPI, and puts LogPixels back afterwards.
# Wine reads HKCU\Control Panel\Desktop LogPixels when a process starts; the prefix is the build tree's
# own, never a user's, and the Windows tests run one at a time, so no other test starts meanwhile.
set -euo pipefail
dpi=$1
wine_exec=$2
shift 2
key='HKCU\Control Panel\Desktop'
# Empty when the value is missing, as it is in a new prefix (reg query then fails).
before=$({ "$wine_exec" reg query "$key" /v LogPixels 2>/dev/null || true; } |
    sed -n 's/.*LogPixels[[:space:]]*REG_DWORD[[:space:]]*0x\([0-9a-fA-F]*\).*/\1/p')
restore() {
    if [ -n "$before" ]; then
        "$wine_exec" reg add "$key" /v LogPixels /t REG_DWORD /d $((16#$before)) /f >/dev/null 2>&1
    else
        "$wine_exec" reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
    fi
}
trap restore EXIT
trap 'exit 130' INT TERM
"$wine_exec" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
# Ended well before CTest's own timeout (300 s), which would kill this script too and leave the screen
# at this DPI for every later test of the prefix.
REGTWEAK_TEST_DPI=$dpi timeout 240 "$wine_exec" "$@"
