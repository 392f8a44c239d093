#!/usr/bin/env bash
# Runs the fast-tick build (a minute of 200 ms, so the threshold of 10
# minutes is 2 s) for real under a private X server with away time on, and
# answers the question on return with each of its three buttons. The idle
# source is the build's stand-in, a named pipe this script writes "idle" and
# "active" to (no idle source of a desktop is driven here). Checks that the
# run's history lines, the table and the time sheet agree with the answer.
# With SCREENSHOT=FILE.png the screen with the question is saved there.
# usage: away_program_test.sh TAKTOMAT_FASTTICK
set -euo pipefail

fasttick=$(readlink -f "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xsession.sh"
require_tools Xvfb openbox xdotool
fail() { echo "FAIL: $*"; exit 1; }
start_xsession

prepare() {
    rm -rf "$tmp/run" && mkdir "$tmp/run"
    cp "$fasttick" "$tmp/run/taktomat"
    printf '[pos]\r\ntop=40\r\nleft=40\r\n[panzahl]\r\nanz=1\r\n[ontop]\r\nchecked=1\r\n[abwesenheit]\r\nan=1\r\nminuten=10\r\n' >"$tmp/run/projzeit.ini"
    printf '\xe8\x03\x00\x00\x05\x00\x00\x00\x021#\x0fMuster Projekt#\x025#\x0315#\x021#' >"$tmp/run/gridsave.txt"
    mkfifo "$tmp/run/idle"
}

start() {
    (cd "$tmp/run" && TAKTOMAT_TEST_IDLE="$tmp/run/idle" exec ./taktomat) >>"$tmp/app.log" 2>&1 &
    app=$!
    pids+=("$app")
    win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Taktomat$' | head -n1) ||
        fail "the window did not appear"
    sleep 0.5
}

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

counter() { sed -n 's/^minzaehler=//p' "$tmp/run/taktomat.lauf"; }
up() { echo $(( ($1 + $2 - 1) / $2 * $2 )); }
# The run lines of the history: "gezählt vorher nachher" each.
run_lines() {
    tr -d '\r' <"$tmp/run/taktomat-verlauf.csv" | awk -F';' '$3 == "Zeitnahme" { print $6, $7, $8 }'
}
sheet_sum() {
    (cd "$tmp/run" && ./taktomat --zeitnachweis --csv) | tr -d '\r' |
        sed -n 's/^Summe;Muster Projekt;;[^;]*;[^;]*;\([0-9]*\);.*/\1/p'
}

passed=0
for answer in Mitzaehlen NichtZaehlen Beenden; do
    echo "== $answer"
    prepare
    start
    start_run
    sleep 3
    # No input since 2 s ago (the threshold passing now, the run 3 s old),
    # back 0.6 s later.
    echo idle >"$tmp/run/idle"
    sleep 0.6
    echo active >"$tmp/run/idle"
    question=$(timeout 5 xdotool search --sync --onlyvisible --name '^Abwesenheit$' | head -n1) ||
        fail "$answer: no question"
    if [ -n "${SCREENSHOT:-}" ] && [ $answer = Mitzaehlen ] && command -v import >/dev/null; then
        import -window root "$SCREENSHOT"
    fi
    before=$(counter)
    xdotool windowactivate --sync "$question" >/dev/null 2>&1 || true
    case $answer in
    Mitzaehlen) xdotool key --clearmodifiers alt+m ;;
    NichtZaehlen) xdotool key --clearmodifiers Return ;;
    Beenden) xdotool key --clearmodifiers alt+b ;;
    esac
    sleep 0.3
    xdotool search --onlyvisible --name '^Abwesenheit$' >/dev/null && fail "$answer: question still open"
    if [ $answer = Beenden ]; then
        # Ended as BREAK ends a run: the journal is gone while the program goes on.
        for _ in $(seq 30); do [ -e "$tmp/run/taktomat.lauf" ] || break; sleep 0.1; done
        [ ! -e "$tmp/run/taktomat.lauf" ] || fail "$answer: the run goes on"
        kill -0 "$app" || fail "$answer: the program ended"
    else
        after=$(counter)
        case $answer in
        Mitzaehlen) [ "$after" -ge "$before" ] || fail "$answer: counter $before -> $after" ;;
        # At least the threshold's 10 minutes come out; a few ticks come on.
        NichtZaehlen) [ "$after" -le $((before - 5)) ] || fail "$answer: counter $before -> $after" ;;
        esac
    fi
    kill -TERM "$app"
    wait_end
    mapfile -t lines < <(run_lines)
    case $answer in
    Mitzaehlen | Beenden)
        [ ${#lines[@]} = 1 ] || fail "$answer: run lines: ${lines[*]}"
        read -r counted vorher nachher <<<"${lines[0]}"
        [ "$vorher" = 1 ] && [ "$nachher" = "$(up $((1 + counted)) 5)" ] ||
            fail "$answer: run line ${lines[0]}"
        if [ $answer = Beenden ]; then
            [ "$nachher" -lt $((before - 5)) ] || fail "$answer: booked $nachher, counter was $before"
        else
            [ "$nachher" -ge "$before" ] || fail "$answer: booked $nachher, counter was $before"
        fi
        ;;
    NichtZaehlen)
        [ ${#lines[@]} = 2 ] || fail "$answer: run lines: ${lines[*]}"
        read -r c1 v1 n1 <<<"${lines[0]}"
        read -r c2 v2 nachher <<<"${lines[1]}"
        [ "$v1 $n1 $v2" = "1 1 1" ] || fail "$answer: the part before books: ${lines[*]}"
        [ "$nachher" = "$(up $((1 + c1 + c2)) 5)" ] || fail "$answer: run lines ${lines[*]}"
        ;;
    esac
    sum=$(sheet_sum)
    [ "$sum" = $((nachher - 1)) ] || fail "$answer: the sheet books '$sum', the history $((nachher - 1))"
    echo "ok"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
