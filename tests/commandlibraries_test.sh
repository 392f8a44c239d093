#!/usr/bin/env bash
# The command line loads no library of the window: the program links neither
# Qt Gui nor Qt Widgets (ldd), and the time sheet, --help, --version and a
# usage error run without the dynamic loader opening any Qt library; the
# window module does link Qt Widgets, so the checks look at the right names.
# usage: commandlibraries_test.sh TAKTOMAT WINDOW_MODULE
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xsession.sh"
require_tools ldd "$1" "$2"
fail() { echo "FAIL: $*"; exit 1; }

linked=$(ldd "$1")
for library in libQt6Gui libQt6Widgets; do
    ! grep -q "$library" <<<"$linked" || fail "$1 links $library"
done
# (grep -q on a pipe would end ldd early, which pipefail reports as a failure)
grep -q libQt6Widgets <<<"$(ldd "$2")" || fail "$2 does not link libQt6Widgets"

work="$tmp/work"
mkdir "$work"
for args in "--zeitnachweis 2026-11" "--zeitnachweis --csv" "--help" "--version" "-y"; do
    # shellcheck disable=SC2086
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files "$1" $args) >/dev/null \
        2>"$work.log" || true
    grep -q 'file=libc.so' "$work.log" || fail "LD_DEBUG shows no library at all for: $args"
    ! grep -q 'file=.*libQt6' "$work.log" || fail "'taktomat $args' loads $(grep -o 'file=[^ ]*libQt6[^ ]*' "$work.log" | head -n1)"
done
echo "1 passed, 0 failed"
