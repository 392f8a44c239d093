#!/usr/bin/env bash
# Two machines, "Buero" and "Laptop", each a folder of its own holding the
# program, its projzeit.ini and its table; each one's projzeit.ini names a
# shared folder in [gemeinsam]. The sessions run the real control and files
# (syncmachine); the sheet comes from the built program on each machine.
#
#   share      one folder both machines write into (a network share); then a
#              conflict copy put there by hand: named, not counted, status 1
#   syncthing  each machine's own folder, carried by two Syncthing instances
#              (syncthing.sh)
#
# On both: runs on both machines, a rename on the laptop, a correction on the
# desk, the desk's program killed mid-run and its run booked by the next
# start. Then both machines print the same sheet, byte for byte, with the
# figures below, no conflict copy exists, and the shared folder holds the two
# machines' histories and nothing else of Taktomat's.
#
# usage: sync_test.sh share|syncthing SYNCMACHINE TAKTOMAT
set -euo pipefail

carrier=$1
syncmachine=$(readlink -f "$2")
taktomat=$(readlink -f "$3")
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../../scripts/xsession.sh"
if [ "$carrier" = syncthing ]; then
    require_tools syncthing curl python3
    source "$here/syncthing.sh"
fi
export LC_ALL=C
shopt -s nullglob
modules=("$(dirname "$taktomat")"/taktomat*.so)
shopt -u nullglob
fail() { echo "FAIL: $*"; exit 1; }

# The table file: rows of NAME UNIT STEP MINUTES, in Windows-1252.
cell() { printf "\\$(printf %03o $((${#1} + 1)))%s#" "$1"; }
write_table() {
    local file=$1/gridsave.txt row=0
    shift
    printf '\xe8\x03\x00\x00\x05\x00\x00\x00' >"$file"
    while [ $# -gt 0 ]; do
        row=$((row + 1))
        { cell $row; cell "$1"; cell "$2"; cell "$3"; cell "$4"; } >>"$file"
        shift 4
    done
}

# A machine: its folder, the program (and any module it loads beside it), a
# table and the settings naming the shared folder.
machine() {
    local name=$1 shared=$2 count=$3
    shift 3
    mkdir -p "$tmp/$name"
    cp "$taktomat" "${modules[@]}" "$tmp/$name/"
    write_table "$tmp/$name" "$@"
    printf '[panzahl]\r\nanz=%s\r\n[gemeinsam]\r\nordner=%s\r\nrechner=%s\r\n' \
        "$count" "$shared" "$name" >"$tmp/$name/projzeit.ini"
}

# A session that shows no box, and one whose boxes are read by the caller.
session_with_boxes() {
    local name=$1
    shift
    "$syncmachine" "$tmp/$name" "$@" 2>"$tmp/boxes" ||
        fail "$name: the session failed ($*): $(cat "$tmp/boxes")"
}
session() {
    session_with_boxes "$@"
    [ ! -s "$tmp/boxes" ] || fail "$1: a box in the session (${*:2}): $(cat "$tmp/boxes")"
}

sheet() { (cd "$tmp/$1" && ./taktomat --zeitnachweis 2026-11 --csv "${@:2}"); }

# The desk: "Bäckerei Nord" (unit 5, step 15) and "Ölwerk" (1, 1); the
# laptop: "bäckerei nord" (the same client: case does not count) and
# "Stadtwerke" (10, 30).
setup() {
    machine Buero "$1" 2 $'B\xe4ckerei Nord' 5 15 0 $'\xd6lwerk' 1 1 0
    machine Laptop "$2" 2 $'b\xe4ckerei nord' 5 15 0 Stadtwerke 10 30 0
}

# The first half: the desk times both projects, the laptop times its
# "bäckerei nord", renames it and times it again, and times "Stadtwerke".
first_half() {
    session Buero at 2026-11-10T09:00 run 1 23 at 2026-11-10T13:00 run 2 44
    session Laptop at 2026-11-10T15:00 run 1 11 \
        at 2026-11-11T08:00 rename 1 $'B\xe4ckerei Nord GmbH' run 1 6 run 2 30
}

# The second half: the desk corrects its first run, then its program is
# killed in a run of "Ölwerk" after 17 ticks; the next start books that run.
second_half() {
    session Buero at 2026-11-12T09:00 change 2026-11-10T09:00 2026-11-10T09:00 2026-11-10T09:40
    "$syncmachine" "$tmp/Buero" at 2026-11-12T10:00 hang 2 17 >"$tmp/hang.out" &
    local hung=$!
    pids+=("$hung")
    for _ in $(seq 100); do grep -q running "$tmp/hang.out" && break; sleep 0.1; done
    grep -q running "$tmp/hang.out" || fail "the run to be killed did not start"
    [ -f "$tmp/Buero/taktomat.lauf" ] || fail "no run journal during the run"
    kill -KILL "$hung"
    wait "$hung" 2>/dev/null || true
    session_with_boxes Buero at 2026-11-12T11:00
    grep -q 'information: .*unterbrochen und jetzt nachgebucht: 18 Minuten' "$tmp/boxes" ||
        fail "the restart did not tell of the run it booked: $(cat "$tmp/boxes")"
    [ ! -e "$tmp/Buero/taktomat.lauf" ] || fail "the run journal is left after the restart"
}

# The sheet both machines must print (zeitnachweis-2026-11.csv, and with
# every run zeitnachweis-2026-11-einzeln.csv). A run counts the minute it
# began in: 09:00–09:23 is 24 minutes.
#   desk "Bäckerei Nord"   10.11. 09:00–09:23, booked 25 (unit 5); corrected
#                          to 09:00–09:40: 41 worked, booked 45
#   desk "Ölwerk"          10.11. 13:00–13:44, 45 (unit 1); 12.11. 10:00–10:17
#                          booked from the journal after the kill, 18
#   laptop "bäckerei nord" 10.11. 15:00–15:11, 12 worked, booked 15; renamed
#                          "Bäckerei Nord GmbH": 11.11. 08:00–08:06, 7, 10
#   laptop "Stadtwerke"    11.11. 08:06–08:36, 31 worked, booked 40 (unit 10)
# "Bäckerei Nord" of both machines is one client (case does not count) under
# its newest line's name, "Bäckerei Nord GmbH", the others "früher": 60
# worked, 70 booked, billed 75 (step 15). "Ölwerk" 63/63/63, "Stadtwerke"
# 31/40/60 (step 30); in all 154 worked, 173 booked, 198 billed. Hours are
# shares that add up to the total's (0,66 + 1,17 + 1,05 = 2,88).
expected_sheet() { echo "$here/zeitnachweis-2026-11${1:+-einzeln}.csv"; }

# The shared folder holds the two machines' histories, nothing else of
# Taktomat's, and no conflict copy.
check_folder() {
    local folder=$1 listing
    listing=$(cd "$folder" && ls -A | grep -v -e '^\.stfolder$' | tr '\n' ' ')
    [ "$listing" = "taktomat-verlauf-Buero.csv taktomat-verlauf-Laptop.csv " ] ||
        fail "$folder holds: $listing"
}

# Both forms of the sheet, the one with every run ("--einzeln") naming the
# machine that timed it, from either machine: the same bytes, the expected
# ones, nothing on standard error.
check_sheets() {
    local form name a="$tmp/sheet-Buero.csv" b="$tmp/sheet-Laptop.csv" expected
    for form in "" --einzeln; do
        for name in Buero Laptop; do
            sheet $name $form >"$tmp/sheet-$name.csv" 2>"$tmp/sheet-$name.err" ||
                fail "$name $form: sheet status $?: $(cat "$tmp/sheet-$name.err")"
            [ ! -s "$tmp/sheet-$name.err" ] || fail "$name $form: $(cat "$tmp/sheet-$name.err")"
        done
        cmp "$a" "$b" || fail "the sheets $form differ:$(diff "$a" "$b" | cat -v)"
        expected=$(expected_sheet $form)
        cmp "$expected" "$a" || fail "not the expected sheet $form:$(diff "$expected" "$a" | cat -v)"
    done
}

case $carrier in
share)
    echo "== one folder both machines write into"
    mkdir "$tmp/share"
    setup "$tmp/share" "$tmp/share"
    first_half
    second_half
    check_folder "$tmp/share"
    check_sheets
    echo "ok"

    echo "== a conflict copy in the folder"
    copy="taktomat-verlauf-Laptop.sync-conflict-20261112-101500-ABCDEFG.csv"
    cp "$tmp/share/taktomat-verlauf-Laptop.csv" "$tmp/share/$copy"
    status=0
    sheet Buero >"$tmp/sheet-conflict.csv" 2>"$tmp/sheet-conflict.err" || status=$?
    [ $status = 1 ] || fail "conflict copy: status $status, expected 1"
    grep -q "nicht gelesen.*$copy" "$tmp/sheet-conflict.err" ||
        fail "conflict copy not named: $(cat "$tmp/sheet-conflict.err")"
    cmp "$(expected_sheet)" "$tmp/sheet-conflict.csv" ||
        fail "conflict copy counted:$(diff "$(expected_sheet)" "$tmp/sheet-conflict.csv" | cat -v)"
    echo "ok"
    ;;
syncthing)
    echo "== each machine's folder carried by Syncthing"
    start_syncthing_pair "$tmp" "$tmp/folder-buero" "$tmp/folder-laptop"
    pids+=("$syncthing_pid_a" "$syncthing_pid_b")
    setup "$tmp/folder-buero" "$tmp/folder-laptop"
    first_half
    wait_in_sync
    second_half
    wait_in_sync
    stop_syncthing_pair
    check_folder "$tmp/folder-buero"
    check_folder "$tmp/folder-laptop"
    conflicts=$(find "$tmp" -name '*sync-conflict*')
    [ -z "$conflicts" ] || fail "conflict copies: $conflicts"
    check_sheets
    echo "ok"
    ;;
*)
    echo "usage: sync_test.sh share|syncthing SYNCMACHINE TAKTOMAT" >&2
    exit 2
    ;;
esac
