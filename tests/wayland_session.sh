#!/usr/bin/env bash
# A private headless Wayland session (weston) that also offers XWayland, as a
# user's Wayland desktop does.
#
#   tests/wayland_session.sh COMMAND [ARGS...]
#       runs the command in such a session and ends the session after it;
#       the exit status is the command's (e.g. build/taktomat, to see where
#       the window goes).
#   source it after scripts/xsession.sh, then start_wayland_session
#       starts weston (its process id in pids) and exports WAYLAND_DISPLAY,
#       XDG_RUNTIME_DIR, XDG_SESSION_TYPE=wayland and DISPLAY (XWayland's),
#       and unsets QT_QPA_PLATFORM.
#
# Needs weston and Xwayland (Debian: weston xwayland), and for Qt programs on
# Wayland Qt's Wayland plugin (qt6-wayland).

start_wayland_session() {
    local runtime="$tmp/wayland-runtime" socket="wayland-$$" display=""
    mkdir -m 700 "$runtime"
    # XWayland's socket folder: an X server creates it, weston does not.
    [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
    XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" \
        --xwayland --idle-time=0 >"$tmp/weston.log" 2>&1 &
    pids+=($!)
    # XWayland starts at the first X client; weston names its display at once.
    for _ in $(seq 100); do
        display=$(grep -o 'xserver listening on display :[0-9]*' "$tmp/weston.log" | grep -o ':[0-9]*$' | head -n1) || true
        [ -n "$display" ] && [ -S "$runtime/$socket" ] && break
        sleep 0.1
    done
    if [ -z "$display" ] || [ ! -S "$runtime/$socket" ]; then
        echo "weston did not start:" >&2
        cat "$tmp/weston.log" >&2
        exit 1
    fi
    export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland
    export DISPLAY="$display"
    unset QT_QPA_PLATFORM
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    [ $# -ge 1 ] || { echo "usage: wayland_session.sh COMMAND [ARGS...]" >&2; exit 2; }
    source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xsession.sh"
    require_tools weston Xwayland
    start_wayland_session
    "$@"
fi
