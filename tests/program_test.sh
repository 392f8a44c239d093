#!/usr/bin/env bash
# Runs the built program for real, under a private X server with a window
# manager, and ends it from outside:
#   1. SIGTERM during a timing run books the run and writes both files;
#   2. SIGKILL during a timing run (a build whose minute lasts 200 ms) loses
#      nothing: the next start books the run as "BREAK" would have booked it
#      at the last tick, the next save point writes it, the journal is gone;
#   3. a run of the fast build ended by SIGTERM reaches the run history, and
#      "taktomat --zeitnachweis --csv" gives its booked minutes.
# usage: program_test.sh TAKTOMAT TAKTOMAT_FASTTICK
set -euo pipefail

taktomat=$(readlink -f "$1")
fasttick=$(readlink -f "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xsession.sh"
require_tools Xvfb openbox xdotool xprop
fail() { echo "FAIL: $*"; exit 1; }
start_xsession

# The sample project, booked 1 minute, work unit 5, step 15.
prepare() {
    rm -rf "$tmp/run" && mkdir "$tmp/run"
    cp "$1" "$tmp/run/taktomat"
    printf '[pos]\r\ntop=40\r\nleft=40\r\n[panzahl]\r\nanz=1\r\n[ontop]\r\nchecked=1\r\n' >"$tmp/run/projzeit.ini"
    printf '\xe8\x03\x00\x00\x05\x00\x00\x00\x021#\x0fMuster Projekt#\x025#\x0315#\x021#' >"$tmp/run/gridsave.txt"
}

start() {
    (cd "$tmp/run" && exec ./taktomat) >>"$tmp/app.log" 2>&1 &
    app=$!
    pids+=("$app")
    win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Taktomat$' | head -n1) ||
        fail "the window did not appear"
    sleep 0.5
}

# "Zeitnahme starten": the button lies at (10, 112) in the 191 x 165 client
# area below the menu bar.
start_run() {
    local height
    height=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    xdotool mousemove --window "$win" 94 $((height - 165 + 124)) click 1
    for _ in $(seq 50); do [ -f "$tmp/run/taktomat.lauf" ] && return; sleep 0.1; done
    fail "no timing run started"
}

wait_end() {
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
    fail "the program did not end"
}

# Column 4 (booked minutes) of row 1: the fifth cell record after the header.
booked() {
    local bytes=($(od -An -v -tu1 "$tmp/run/gridsave.txt")) i=8 cell=0 text=""
    while [ $i -lt ${#bytes[@]} ] && [ $cell -lt 5 ]; do
        local len=${bytes[$i]} k
        text=""
        for ((k = 1; k < len; k++)); do text+=$(printf "\\$(printf %03o "${bytes[$((i + k))]}")"); done
        i=$((i + len + 1))
        cell=$((cell + 1))
    done
    printf '%s' "$text"
}
minutes_of_journal() { sed -n 's/^minzaehler=//p' "$tmp/run/taktomat.lauf"; }
up() { echo $(( ($1 + $2 - 1) / $2 * $2 )); }

echo "== SIGTERM during a run"
prepare "$taktomat"
start
start_run
kill -TERM "$app"
wait_end
[ "$(booked)" = 5 ] || fail "SIGTERM: booked '$(booked)', expected 5"
grep -q 'anz=1' "$tmp/run/projzeit.ini" || fail "SIGTERM: settings not written"
[ ! -e "$tmp/run/taktomat.lauf" ] || fail "SIGTERM: journal left behind"
echo "ok"

echo "== SIGKILL during a run"
prepare "$fasttick"
start
start_run
sleep 1.5
kill -STOP "$app"
m=$(minutes_of_journal)
[ "$m" -gt 3 ] || fail "SIGKILL: the run did not tick (counter $m)"
kill -KILL "$app"
wait_end
expected=$(up "$m" 5)
[ "$(booked)" = 1 ] || fail "SIGKILL: the table file changed before the restart"

start
# The start-up tells what it booked; OK closes the box, then "Projekt" /
# "starten" is the next save point.
xdotool key --clearmodifiers Return
sleep 0.5
xdotool key --window "$win" alt+p
sleep 0.3
xdotool key s
for _ in $(seq 50); do [ "$(booked)" = "$expected" ] && break; sleep 0.1; done
[ "$(booked)" = "$expected" ] || fail "SIGKILL: booked '$(booked)', expected $expected (counter $m)"
[ ! -e "$tmp/run/taktomat.lauf" ] || fail "SIGKILL: journal left behind after the save"
kill -TERM "$app"
wait_end
[ "$(booked)" = "$expected" ] || fail "SIGKILL: booked twice"
echo "ok"

echo "== a run in the history and the time sheet"
prepare "$fasttick"
start
start_run
sleep 1.2
kill -TERM "$app"
wait_end
b=$(booked)
[ "$b" -gt 1 ] || fail "history: nothing booked ('$b')"
history="$tmp/run/taktomat-verlauf.csv"
[ -f "$history" ] || fail "history: no taktomat-verlauf.csv"
grep -q $'^[0-9-]* [0-9:]*;[0-9-]* [0-9:]*;Er\xc3\xb6ffnung;1;Muster Projekt;0;0;1;5;15\r$' "$history" ||
    fail "history: no opening line: $(cat -v "$history")"
grep -q $'^[0-9-]* [0-9:]*;[0-9-]* [0-9:]*;Zeitnahme;1;Muster Projekt;[0-9]*;1;'"$b"$';5;15\r$' "$history" ||
    fail "history: no line of the run booked 1 -> $b: $(cat -v "$history")"
sheet=$(cd "$tmp/run" && ./taktomat --zeitnachweis --csv) || fail "time sheet: exit status $?"
sum=$(printf '%s\n' "$sheet" | tr -d '\r' | sed -n 's/^Summe;Muster Projekt;;[^;]*;[^;]*;\([0-9]*\);.*/\1/p')
[ "$sum" = $((b - 1)) ] || fail "time sheet: booked '$sum', expected $((b - 1)): $sheet"
echo "ok"
echo "3 passed, 0 failed"
