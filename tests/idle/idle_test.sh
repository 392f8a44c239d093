#!/usr/bin/env bash
# The idle sources on real desktops and stand-ins (tst_idlesources), and the
# program's libraries.
#
#   idle_test.sh x11|gnome|wayland|none TST_IDLESOURCES [FILE...]
#       sets up the desktop and runs the test on it, with a private session
#       bus (dbus-run-session) around it; FILE... are built files the test
#       needs (the modules, the stand-ins), missing when the build found no
#       library for them:
#         x11      Xvfb started with -noreset, so the server keeps its state
#                  between clients; xdotool gives the input;
#         gnome    the same X server beside the GNOME stand-in, which the test
#                  starts on the bus: GNOME comes first;
#         wayland  the same X server beside the stand-in compositor, which the
#                  test starts: Wayland comes before X;
#         none     weston with XWayland (tests/wayland_session.sh): no source.
#   idle_test.sh libraries WINDOW_MODULE X11_MODULE WAYLAND_MODULE
#       the window links neither libxcb-sync nor libwayland-client (ldd);
#       the modules do, so the check looks at the right names.
set -euo pipefail

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../../scripts/xsession.sh"
desktop=$1
shift

if [ "$desktop" = libraries ]; then
    require_tools ldd "$@"
    program=$(ldd "$1")
    for library in libxcb-sync libwayland-client; do
        if grep -q "$library" <<<"$program"; then
            echo "FAIL: $1 loads $library"
            exit 1
        fi
    done
    # ldd's whole output first: a grep -q in a pipe ends at its match, and
    # under pipefail the ldd it cut off (SIGPIPE) would fail the check.
    grep -q libxcb-sync <<<"$(ldd "$2")" || { echo "FAIL: $2 does not link libxcb-sync"; exit 1; }
    grep -q libwayland-client <<<"$(ldd "$3")" || { echo "FAIL: $3 does not link libwayland-client"; exit 1; }
    echo "1 passed, 0 failed"
    exit 0
fi

test_program=$(readlink -f "$1")
shift
require_tools dbus-run-session "$@"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM XDG_SESSION_TYPE

case $desktop in
x11)
    require_tools Xvfb xdotool
    start_xvfb 640x480x24 -noreset
    ;;
gnome | wayland)
    require_tools Xvfb
    start_xvfb 640x480x24 -noreset
    ;;
none)
    source "$here/../wayland_session.sh"
    require_tools weston Xwayland
    start_wayland_session
    ;;
*)
    echo "usage: idle_test.sh x11|gnome|wayland|none TST_IDLESOURCES [FILE...]" >&2
    exit 2
    ;;
esac

TAKTOMAT_IDLE_DESKTOP=$desktop dbus-run-session -- "$test_program"
