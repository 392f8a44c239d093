#!/usr/bin/env bash
# The time sheet as a user meets it: `taktomat --zeitnachweis` as a whole
# process on a history of ten years, beside `taktomat --version`, the least
# the program costs to start and end.
#
# usage: bench/timesheet.sh [ROUNDS] [BUILD_FOLDER] [OTHER_BUILD_FOLDER]
#   ROUNDS              rounds of the interleaved run, at least 5 (default 21)
#   BUILD_FOLDER        where taktomat was built (default: build/)
#   OTHER_BUILD_FOLDER  a second build measured in the same rounds, e.g. the
#                       one before a change (optional)
#
# Two histories, the same on every run: 25,000 lines (2017 to 2026, some ten
# lines a working day for a handful of projects: a heavy user's ten years)
# and 100,000 lines (four times as many on the same days). Each round runs,
# for each build, `--version` and the time sheet of June 2021 (a month in the
# middle) from each history, the text sent to /dev/null, so a busy moment of
# the machine falls on all alike. For each process it takes the processor
# time (user + sys) and prints the medians and their ratio to `--version`.
#
# Beside the peer: the runs of the 25,000 lines also go into a Timewarrior
# database (Debian's `timewarrior`; the script installs it with apt-get when
# it is missing, and says so), and each round also runs, as an interleaved
# pair, `timew summary 2026-11-01 - 2026-12-01` and, for each build,
# `taktomat --zeitnachweis 2026-11`: the same month's sheet of the same runs.
# Both run with TZ=UTC (the database holds UTC, the history the same clock
# times).
#
# Targets (the first build): 25,000 lines within 1.1x the processor time of
# `--version`, 100,000 lines within 1.5x, the month below Timewarrior's
# summary. Exit status 1 when one is missed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-21}
builds=("$(cd "${2:-$root/build}" && pwd)")
[ -n "${3:-}" ] && builds+=("$(cd "$3" && pwd)")
[ "$rounds" -ge 5 ] || { echo "at least 5 rounds" >&2; exit 2; }
command -v python3 >/dev/null || { echo "missing python3" >&2; exit 2; }
for build in "${builds[@]}"; do
    [ -x "$build/taktomat" ] || { echo "missing $build/taktomat: build it first" >&2; exit 2; }
done
if ! command -v timew >/dev/null; then
    echo "Timewarrior (timew), the peer, is missing: installing it with apt-get (Debian's timewarrior)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends timewarrior >&2 ||
        { echo "could not install timewarrior" >&2; exit 2; }
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The histories (bench/makehistory.py); with a third argument the same runs
# go into a Timewarrior database in that folder as well.
make_history() { # LINES_A_DAY FILE [TIMEWARRIOR_FOLDER]
    python3 "$root/bench/makehistory.py" "$2" --per-day "$1" ${3:+--timew "$3"}
}
mkdir "$tmp/h25" "$tmp/h100"
echo "history of 25,000 lines: $(make_history 10 "$tmp/h25/taktomat-verlauf.csv" "$tmp/timew") lines," \
    "$(stat -c %s "$tmp/h25/taktomat-verlauf.csv") bytes"
echo "history of 100,000 lines: $(make_history 40 "$tmp/h100/taktomat-verlauf.csv") lines," \
    "$(stat -c %s "$tmp/h100/taktomat-verlauf.csv") bytes"

# The processor time of one process in milliseconds (user + sys from
# wait4(), to the microsecond).
cpu_ms() { # FOLDER COMMAND...
    (cd "$1" && shift && python3 -c '
import os, subprocess, sys
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, _, use = os.wait4(p.pid, 0)
print("%.2f" % ((use.ru_utime + use.ru_stime) * 1000))' "$@")
}

export TZ=UTC TIMEWARRIORDB="$tmp/timew"
peer=(timew summary 2026-11-01 - 2026-12-01)
# Its first run writes the tag list it keeps beside the data.
"${peer[@]}" >"$tmp/peer.txt"
echo "Timewarrior database: $(cat "$tmp"/timew/data/*.data | wc -l) intervals;" \
    "its summary of 2026-11: $(wc -l <"$tmp/peer.txt") lines"

: >"$tmp/peer"
cases=(version sheet25 sheet100 month)
for ((b = 0; b < ${#builds[@]}; b++)); do
    for c in "${cases[@]}"; do : >"$tmp/$b-$c"; done
done
for ((r = 1; r <= rounds; r++)); do
    for ((b = 0; b < ${#builds[@]}; b++)); do
        bin=${builds[$b]}/taktomat
        cpu_ms "$tmp/h25" "$bin" --version >>"$tmp/$b-version"
        cpu_ms "$tmp/h25" "$bin" --zeitnachweis 2021-06 >>"$tmp/$b-sheet25"
        cpu_ms "$tmp/h100" "$bin" --zeitnachweis 2021-06 >>"$tmp/$b-sheet100"
    done
    cpu_ms "$tmp/h25" "${peer[@]}" >>"$tmp/peer"
    for ((b = 0; b < ${#builds[@]}; b++)); do
        cpu_ms "$tmp/h25" "${builds[$b]}/taktomat" --zeitnachweis 2026-11 >>"$tmp/$b-month"
    done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status=0
echo
echo "Processor time (user + sys), median of $rounds rounds, in ms:"
printf '%-40s %10s %10s %10s %6s %6s\n' build --version "25,000" "100,000" x25 x100
for ((b = 0; b < ${#builds[@]}; b++)); do
    v=$(median "$tmp/$b-version")
    s25=$(median "$tmp/$b-sheet25")
    s100=$(median "$tmp/$b-sheet100")
    x25=$(awk -v a="$s25" -v b="$v" 'BEGIN { printf "%.2f", a / b }')
    x100=$(awk -v a="$s100" -v b="$v" 'BEGIN { printf "%.2f", a / b }')
    printf '%-40s %10s %10s %10s %6s %6s\n' "${builds[$b]}" "$v" "$s25" "$s100" "$x25" "$x100"
    if [ "$b" -eq 0 ]; then
        met25=$(awk -v x="$x25" 'BEGIN { print (x <= 1.1) ? "met" : "MISSED" }')
        met100=$(awk -v x="$x100" 'BEGIN { print (x <= 1.5) ? "met" : "MISSED" }')
        [ "$met25" = met ] && [ "$met100" = met ] || status=1
    fi
done

echo
echo "Beside Timewarrior, the month 2026-11 of the same runs, median of $rounds pairs, in ms:"
p=$(median "$tmp/peer")
printf '%-40s %10s\n' "timew summary 2026-11-01 - 2026-12-01" "$p"
for ((b = 0; b < ${#builds[@]}; b++)); do
    m=$(median "$tmp/$b-month")
    xp=$(awk -v a="$m" -v b="$p" 'BEGIN { printf "%.2f", a / b }')
    xv=$(awk -v a="$m" -v b="$(median "$tmp/$b-version")" 'BEGIN { printf "%.2f", a / b }')
    printf '%-40s %10s  %sx Timewarrior, %sx --version\n' "${builds[$b]}" "$m" "$xp" "$xv"
    if [ "$b" -eq 0 ]; then
        metpeer=$(awk -v x="$xp" 'BEGIN { print (x < 1) ? "met" : "MISSED" }')
        [ "$metpeer" = met ] || status=1
    fi
done
echo
echo "Targets (${builds[0]}): 25,000 lines <= 1.1x --version: $met25;" \
    "100,000 lines <= 1.5x --version: $met100; the month below Timewarrior: $metpeer"
exit $status
