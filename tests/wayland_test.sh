#!/usr/bin/env bash
# Where the built program's window goes on a Wayland desktop that offers
# XWayland (a private headless weston, tests/wayland_session.sh):
#   1. nothing chosen: to XWayland, on Qt's xcb platform (an X window named
#      "Taktomat"; the Wayland plugin never loaded), where the window can stay
#      on top and keep its place;
#   2. QT_QPA_PLATFORM=wayland: to Wayland (a Wayland toplevel titled
#      "Taktomat"; no X window, the xcb plugin never loaded);
#   3. "-platform wayland" on the command line: the same.
# Weston's X window manager knows no stay-on-top; that and the placement are
# tested under Xvfb with openbox (program_test.sh, tst_tform1).
# usage: wayland_test.sh TAKTOMAT QT_PLATFORM_PLUGIN_FOLDER
set -euo pipefail

here=$(dirname "${BASH_SOURCE[0]}")
taktomat=$(readlink -f "$1")
plugins=$2
source "$here/../scripts/xsession.sh"
source "$here/wayland_session.sh"
require_tools weston Xwayland xdotool "$plugins/libqxcb.so" "$plugins/libqwayland-generic.so"
fail() { echo "FAIL: $*"; tail -n 20 "$tmp/app.log"; exit 1; }
start_wayland_session

# Starts the program in a fresh folder: start [VARIABLE=VALUE...] [-- ARGUMENTS...].
# WAYLAND_DEBUG=client logs the program's Wayland requests, the toplevel's
# title among them.
start() {
    local settings=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    rm -rf "$tmp/run" && mkdir "$tmp/run"
    cp "$taktomat" "$tmp/run/taktomat"
    (cd "$tmp/run" && exec env WAYLAND_DEBUG=client "${settings[@]}" ./taktomat "$@") \
        >"$tmp/app.log" 2>&1 &
    app=$!
    pids+=("$app")
}

loaded() { grep -q "platforms/$1" "/proc/$app/maps"; }
x_window() { xdotool search --name '^Taktomat$' >/dev/null 2>&1; }
wayland_window() { grep -Eq 'xdg_toplevel@[0-9]+\.set_title\("Taktomat"\)' "$tmp/app.log"; }

stop() {
    kill -TERM "$app"
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
    fail "the program did not end"
}

echo "== nothing chosen: through XWayland"
start
timeout 10 xdotool search --sync --name '^Taktomat$' >/dev/null || fail "no X window"
loaded libqxcb.so || fail "the xcb plugin is not loaded"
! loaded libqwayland || fail "the Wayland plugin was loaded"
! wayland_window || fail "a Wayland toplevel as well"
stop
echo "ok"

# Chosen Wayland: the window is there once its toplevel has its title.
on_wayland() {
    for _ in $(seq 100); do wayland_window && break; sleep 0.1; done
    wayland_window || fail "no Wayland toplevel titled Taktomat"
    loaded libqwayland || fail "the Wayland plugin is not loaded"
    ! loaded libqxcb.so || fail "the xcb plugin was loaded"
    ! x_window || fail "an X window as well"
    stop
}

echo "== QT_QPA_PLATFORM=wayland: on Wayland"
start QT_QPA_PLATFORM=wayland
on_wayland
echo "ok"

echo "== -platform wayland: on Wayland"
start -- -platform wayland
on_wayland
echo "ok"
echo "3 passed, 0 failed"
