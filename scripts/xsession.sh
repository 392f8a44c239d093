# Sourced by the scripts that run programs on a display of their own: the
# program, install and Wayland tests and the start-up and idle benchmarks.
#
# It gives the sourcing script
#   tmp                  a fresh folder, removed on exit;
#   pids                 the processes ended on exit (add each one you start);
#   require_tools NAME…  for tests: each NAME is a command, or with a "/" a
#                        file; when one is missing the script exits with 77,
#                        which CTest counts as skipped, or, with
#                        TAKTOMAT_REQUIRE_TOOLS=1 (scripts/test, so CI), with 1:
#                        there a missing tool is a fault of the machine;
#   start_xvfb SCREEN [XVFB_OPTION…]
#                        a private X server (Xvfb) alone; exports DISPLAY and
#                        a private XDG_RUNTIME_DIR;
#   start_xsession [SCREEN]
#                        start_xvfb (SCREEN default 800x600x24) with the
#                        openbox window manager; unsets QT_QPA_PLATFORM,
#                        WAYLAND_DISPLAY and XDG_SESSION_TYPE so Qt programs
#                        use the X server.

tmp=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do
        kill -KILL "$p" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

require_tools() {
    local name missing=()
    for name in "$@"; do
        if [[ $name == */* ]]; then
            [ -e "$name" ] || missing+=("$name")
        else
            command -v "$name" >/dev/null || missing+=("$name")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "${TAKTOMAT_REQUIRE_TOOLS:-0}" = 1 ]; then
        echo "FAIL: missing ${missing[*]} (TAKTOMAT_REQUIRE_TOOLS=1: no test is skipped)"
        exit 1
    fi
    echo "SKIP: missing ${missing[*]}"
    exit 77
}

start_xvfb() {
    local screen=$1
    shift
    Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp "$@" 5>"$tmp/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    [ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$tmp/display")"
    export XDG_RUNTIME_DIR="$tmp/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

start_xsession() {
    start_xvfb "${1:-800x600x24}"
    # Only this X server: not the Wayland desktop the tests may be started from.
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE
    openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    local wm=$!
    pids+=("$wm")
    # The window manager is ready once it has announced itself on the root
    # window; without xprop, a second's wait. On a busy machine it may take
    # a while, and one that ended on its own is started once more.
    if command -v xprop >/dev/null; then
        local again=1
        for _ in $(seq 300); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            if [ "$again" = 1 ] && ! kill -0 "$wm" 2>/dev/null; then
                again=0
                openbox --sm-disable >>"$tmp/openbox.log" 2>&1 &
                wm=$!
                pids+=("$wm")
            fi
            sleep 0.1
        done
        echo "openbox did not start:" >&2
        cat "$tmp/openbox.log" >&2
        exit 1
    fi
    sleep 1
}
