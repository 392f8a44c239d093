#!/usr/bin/env bash
# What Taktomat costs while it waits: its CPU time and its wakeups during a
# timing run, beside the minimal Qt Widgets program of its size (bench/minimal)
# over the same time, on a private X display (Xvfb with openbox).
#
# usage: [AWAY=1] bench/idle.sh [SECONDS] [BUILD_FOLDER]
#   SECONDS       how long to watch each phase (default 120; e.g. 10 for a
#                 quick check)
#   BUILD_FOLDER  where taktomat and bench/ were built (default: build/); a
#                 build of an earlier commit without bench/ borrows the
#                 minimal program from this tree's build/
#   AWAY=1        the away time switched on (projzeit.ini [abwesenheit] an=1),
#                 with the idle modules (taktomat-idle-*.so) beside the
#                 program as an install has them; the script names the idle
#                 module the program loaded during the run, if any
#
# Both programs run side by side. Taktomat starts with the sample project and
# is watched for SECONDS with no run on; then a timing run is started by a
# click on "Zeitnahme starten" and both are watched for SECONDS more; the
# run's minute tick comes every 60 s. Over each phase the script takes from
# each
#   CPU time  the run time of all threads (/proc/PID/task/*/schedstat, in
#             nanoseconds: utime + stime of /proc/PID/stat count whole 10 ms);
#   wakeups   the calls of poll, ppoll, select, pselect6, epoll_wait and
#             epoll_pwait that returned, in every thread (strace -f), each
#             with its time, so Taktomat's can be told apart by whether they
#             fall within 2 s after a minute tick.
# Target: no wakeups beyond the minimal program's and the minute tick's.
# Exit status 1 when it is missed.
#
# Needs strace (apt-get install -y strace) besides the X tools.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
duration=${1:-120}
build=$(cd "${2:-$root/build}" && pwd)

for tool in Xvfb openbox xdotool strace; do
    command -v "$tool" >/dev/null || {
        echo "missing $tool: apt-get install -y xvfb openbox xdotool strace" >&2
        exit 2
    }
done
minimal_bin=$build/bench/taktomat_minimal
[ -x "$minimal_bin" ] || minimal_bin=$root/build/bench/taktomat_minimal
for bin in "$build/taktomat" "$minimal_bin"; do
    [ -x "$bin" ] || { echo "missing $bin: build first (cmake --build $build)" >&2; exit 2; }
done
away=${AWAY:-0}

source "$root/scripts/xsession.sh"
start_xsession 1024x768x24

mkdir "$tmp/A" "$tmp/B"
cp "$minimal_bin" "$tmp/A/"
cp "$build/taktomat" "$tmp/B/"
# A count of 0: the sample project, placed away from the minimal program.
printf '[pos]\ntop=300\nleft=400\n[panzahl]\nanz=0\n[ontop]\nchecked=1\n' >"$tmp/B/projzeit.ini"
if [ "$away" = 1 ]; then
    printf '[abwesenheit]\nan=1\n' >>"$tmp/B/projzeit.ini"
    cp "$build"/taktomat-idle-*.so "$tmp/B/" 2>/dev/null || true
fi

(cd "$tmp/A" && exec ./taktomat_minimal) >"$tmp/A.log" 2>&1 &
minimal=$!
pids=("$minimal" "${pids[@]}")
(cd "$tmp/B" && exec ./taktomat) >"$tmp/B.log" 2>&1 &
taktomat=$!
pids=("$taktomat" "${pids[@]}")

window=$(xdotool search --sync --onlyvisible --pid "$taktomat" | head -n1)
xdotool search --sync --onlyvisible --pid "$minimal" >/dev/null
sleep 2 # start-up has run: the selection panel with the sample project selected

# CPU time of all threads in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d", n}'; }

# Both programs traced for $duration s into $tmp/{A,B}.$1.strace; their CPU
# time over it into cpu_a, cpu_b.
wakeup_calls=poll,ppoll,select,pselect6,epoll_wait,epoll_pwait
watch_both() {
    cpu_a=$(cpu_ns "$minimal")
    cpu_b=$(cpu_ns "$taktomat")
    timeout -s INT "$duration" strace -f -ttt -e trace="$wakeup_calls" -o "$tmp/A.$1.strace" -p "$minimal" 2>/dev/null &
    local strace_a=$!
    timeout -s INT "$duration" strace -f -ttt -e trace="$wakeup_calls" -o "$tmp/B.$1.strace" -p "$taktomat" 2>/dev/null &
    local strace_b=$!
    wait "$strace_a" "$strace_b" || true
    cpu_a=$(($(cpu_ns "$minimal") - cpu_a))
    cpu_b=$(($(cpu_ns "$taktomat") - cpu_b))
}
# Returned calls: a whole line with its result, or the resumed half of one.
returns() { awk '$2 ~ /^[0-9.]+$/ && ($0 ~ / = / || $0 ~ /resumed>/) && $0 !~ /unfinished/ {print $2}' "$1"; }
ms() { awk -v t="$1" 'BEGIN {printf "%.1f", t / 1e6}'; }

echo "Watching both programs for $duration s with no run on (away time $([ "$away" = 1 ] && echo on || echo off))..."
watch_both norun
wakeups_a_norun=$(returns "$tmp/A.norun.strace" | wc -l)
wakeups_b_norun=$(returns "$tmp/B.norun.strace" | wc -l)
cpu_a_norun=$cpu_a cpu_b_norun=$cpu_b

# "Zeitnahme starten" (BWeiter) lies at (10,112), 168 x 25, in the selection
# panel at the top left of the 165 pixels high client area below the menu bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
menubar=$((HEIGHT - 165))
run_start=$EPOCHREALTIME
xdotool mousemove --window "$window" $((10 + 84)) $((menubar + 112 + 12)) click 1
# The run journal is written as the run starts.
for _ in $(seq 50); do [ -e "$tmp/B/taktomat.lauf" ] && break; sleep 0.1; done
[ -e "$tmp/B/taktomat.lauf" ] || { echo "the timing run did not start" >&2; cat "$tmp/B.log" >&2; exit 1; }
sleep 1 # the click's own repaint is not idle time

echo "Watching both programs for $duration s (timing run started by a click)..."
watch_start=$EPOCHREALTIME
watch_both run
# The idle module the program loaded (it is loaded at a run's start).
module=$( (grep -o 'taktomat-idle-[a-z0-9]*\.so' /proc/"$taktomat"/maps 2>/dev/null || true) | sort -u | tr '\n' ' ')
wakeups_a=$(returns "$tmp/A.run.strace" | wc -l)
# Taktomat's split by the minute tick: the tick fires 60, 120, ... s after the
# click; a wakeup from 0.5 s before to 2 s after it belongs to it (the click
# time is taken just before the click is sent).
at_tick='function at_tick(since,  k) { k = int((since + 0.5) / 60); return k >= 1 && since - 60 * k < 2 }'
read -r wakeups_b tick_b < <(returns "$tmp/B.run.strace" | awk -v s="$run_start" "$at_tick"'
    { n++; if (at_tick($1 - s)) t++ }
    END { print n + 0, t + 0 }')
ticks=$(awk -v s="$run_start" -v w="$watch_start" -v d="$duration" \
    'BEGIN { n = 0; for (t = 60; s + t <= w + d; t += 60) if (s + t >= w) n++; print n }')
other_b=$((wakeups_b - tick_b))

echo
[ "$away" = 1 ] && echo "Away time on; idle module loaded during the run: ${module:-none}"
printf '%-34s %12s %10s\n' "No run on, over $duration s" "CPU time ms" "wakeups"
printf '%-34s %12s %10s\n' "minimal program" "$(ms "$cpu_a_norun")" "$wakeups_a_norun"
printf '%-34s %12s %10s\n' "Taktomat, no run" "$(ms "$cpu_b_norun")" "$wakeups_b_norun"
printf '%-34s %12s %10s\n' "Timing run, over $duration s" "CPU time ms" "wakeups"
printf '%-34s %12s %10s\n' "minimal program" "$(ms "$cpu_a")" "$wakeups_a"
printf '%-34s %12s %10s\n' "Taktomat, timing run" "$(ms "$cpu_b")" "$wakeups_b"
printf '%-34s %12s %10s\n' "  of them at the $ticks minute tick(s)" "" "$tick_b"
printf '%-34s %12s %10s\n' "  of them at other times" "" "$other_b"
echo
if [ "$wakeups_b_norun" -gt "$wakeups_a_norun" ]; then
    echo "Target: no wakeups with no run on beyond the minimal program's: MISSED"
    echo "Taktomat's wakeups with no run on (seconds into the phase):"
    returns "$tmp/B.norun.strace" | awk 'NR == 1 { s = $1 } { printf "  %.3f\n", $1 - s }' | head -20
    exit 1
fi
echo "Target: no wakeups with no run on beyond the minimal program's: met"
if [ "$other_b" -le "$wakeups_a" ]; then
    echo "Target: no wakeups beyond the minimal program's and the minute tick's: met"
else
    echo "Target: no wakeups beyond the minimal program's and the minute tick's: MISSED"
    echo "Taktomat's wakeups away from the tick (time since the click, call):"
    returns "$tmp/B.run.strace" | awk -v s="$run_start" "$at_tick"'
        { if (!at_tick($1 - s)) printf "  %.3f\n", $1 - s }' | head -20
    exit 1
fi
