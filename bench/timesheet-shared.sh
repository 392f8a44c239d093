#!/usr/bin/env bash
# The time sheet over a shared folder as a user meets it: `taktomat
# --zeitnachweis` as a whole process over two machines' histories of ten
# years each, beside the same over one machine's history in the working
# folder.
#
# usage: bench/timesheet-shared.sh [ROUNDS] [BUILD_FOLDER]
#   ROUNDS        rounds of the interleaved run, at least 5 (default 21)
#   BUILD_FOLDER  where taktomat was built (default: build/)
#
# Two histories of 25,000 lines each (2017 to 2026, ten lines a working day,
# as bench/timesheet.sh makes them), the desk's and the laptop's, with four
# clients in common and two of each machine's own. The program is copied
# into a folder of its own, with a projzeit.ini whose [gemeinsam] names the
# shared folder (the settings are read beside the program). Each round runs
# the time sheet of June 2021 with the Einzelnachweis, once from a working
# folder that holds the desk's history alone (no shared folder applies
# there: the section names another working folder) and once from the working
# folder the shared folder was chosen in. It takes the processor time
# (user + sys) of each process and prints the medians and their ratio.
#
# Target: two machines within 2x one machine's. Exit status 1 when missed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-21}
build=$(cd "${2:-$root/build}" && pwd)
[ "$rounds" -ge 5 ] || { echo "at least 5 rounds" >&2; exit 2; }
command -v python3 >/dev/null || { echo "missing python3" >&2; exit 2; }
[ -x "$build/taktomat" ] || { echo "missing $build/taktomat: build it first" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_history() { # SEED "NAME|NAME|…" FILE (bench/makehistory.py)
    python3 "$root/bench/makehistory.py" "$3" --seed "$1" --names "$2"
}
mkdir "$tmp/program" "$tmp/alone" "$tmp/work" "$tmp/shared"
cp "$build/taktomat" "$tmp/program/"
printf '[gemeinsam]\r\nordner=%s\r\nrechner=Buero\r\narbeitsordner=%s\r\n' \
    "$tmp/shared" "$tmp/work" >"$tmp/program/projzeit.ini"
echo "desk: $(make_history 2026 "Müller & Söhne|Bau; Phase 2|Schulz \"Nord\"|Verwaltung|Kasse|Lager Ost" \
    "$tmp/shared/taktomat-verlauf-Buero.csv") lines;" \
    "laptop: $(make_history 2027 "müller & söhne|Bau; Phase 2|Schulz \"Nord\"|Verwaltung|Reisen|Schulung" \
    "$tmp/shared/taktomat-verlauf-Laptop.csv") lines"
cp "$tmp/shared/taktomat-verlauf-Buero.csv" "$tmp/alone/taktomat-verlauf.csv"

cpu_ms() { # FOLDER COMMAND...
    (cd "$1" && shift && python3 -c '
import os, subprocess, sys
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, use = os.wait4(p.pid, 0)
if status != 0: sys.exit("the sheet failed")
print("%.2f" % ((use.ru_utime + use.ru_stime) * 1000))' "$@")
}

: >"$tmp/one"
: >"$tmp/two"
for ((r = 1; r <= rounds; r++)); do
    cpu_ms "$tmp/alone" "$tmp/program/taktomat" --zeitnachweis 2021-06 --einzeln >>"$tmp/one"
    cpu_ms "$tmp/work" "$tmp/program/taktomat" --zeitnachweis 2021-06 --einzeln >>"$tmp/two"
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
one=$(median "$tmp/one")
two=$(median "$tmp/two")
ratio=$(awk -v a="$two" -v b="$one" 'BEGIN { printf "%.2f", a / b }')
echo
echo "Processor time (user + sys), median of $rounds rounds, in ms:"
printf '%-14s %14s %6s\n' "one machine" "two machines" x
printf '%-14s %14s %6s\n' "$one" "$two" "$ratio"
met=$(awk -v x="$ratio" 'BEGIN { print (x <= 2.0) ? "met" : "MISSED" }')
echo "Target: two machines <= 2x one machine: $met"
[ "$met" = met ]
