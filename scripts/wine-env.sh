# Shared by scripts/run, scripts/test and scripts/bench (sourced, not run): the Wine prefix of a build
# tree, a private Xvfb display when needed, and a persistent wineserver, all ended by regtweak_cleanup.

regtweak_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
regtweak_xvfb_pid=""
regtweak_started_wineserver=""

# regtweak_wine_env BUILD_DIR: Wine settings for that build tree's prefix.
regtweak_wine_env() {
    export WINEPREFIX="$1/wineprefix"
    export WINEDEBUG=-all
    # No Mono or Gecko install offers.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
}

# Creates the prefix once; later runs reuse it.
regtweak_wine_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: creating the prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 </dev/null
        wineserver -w
        # A crash must end the process, not wait behind a dialog nobody can see.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        # Caption buttons are drawn with this font.
        if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
            cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
        fi
        wineserver -w
    fi
}

# Starts a private Xvfb and points DISPLAY at it.
regtweak_start_xvfb() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    regtweak_xvfb_pid=$!
    local number
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
}

# A persistent, warmed wineserver: each Wine process then starts in a fraction of a second.
regtweak_start_wineserver() {
    # A server that is already running for this prefix belongs to someone else: use it, leave it running.
    if wineserver -p 2>/dev/null; then
        regtweak_started_wineserver=1
    fi
    wine wineboot </dev/null >/dev/null 2>&1 || true
}

regtweak_cleanup() {
    if [ -n "$regtweak_started_wineserver" ]; then
        wineserver -k 2>/dev/null || true
        regtweak_started_wineserver=""
    fi
    if [ -n "$regtweak_xvfb_pid" ]; then
        kill "$regtweak_xvfb_pid" 2>/dev/null || true
        wait "$regtweak_xvfb_pid" 2>/dev/null || true
        regtweak_xvfb_pid=""
    fi
}
