#!/usr/bin/env bash
# Start-up of Taktomat beside the minimal Qt Widgets program of its size
# (bench/minimal), on a private X display (Xvfb with the openbox window manager).
#
# usage: bench/startup.sh [ROUNDS] [BUILD_FOLDER]
#   ROUNDS        rounds of the interleaved run, at least 10 (default 10)
#   BUILD_FOLDER  where taktomat and bench/ were built (default: build/)
#
# One interleaved run, round by round: the minimal program (A), Taktomat with
# the sample project (B), Taktomat with 100,000 projects meeting the run
# history for the first time (C: it writes one opening line per project) and
# the same table with its history (D: every later start, which reads the
# history through to check it against the table), so a busy moment of the
# machine falls on all four alike. For each start it measures
#   mapped  from the launch until the window manager has mapped the window
#           (its client list names a window of the new process: no polling,
#           the list's change is reported as it happens);
#   ready   from the launch until the process has gone quiet (its CPU time,
#           from /proc/PID/schedstat, unchanged for 100 ms): for Taktomat the
#           start-up (settings, table file, list) runs once the window is
#           shown, so this is when the user can work;
#   CPU     the CPU time of all threads until ready: the measure that a busy
#           machine does not stretch;
#   RSS     VmRSS from /proc/PID/status 2 s after the window was mapped.
# Then it prints the medians, the ratios to the minimal program and the
# targets, and with bench_tablefile built, the list refill of 100,000 names
# against the start-up. Exit status 1 when a target is missed.
#
# Taktomat reads projzeit.ini beside the program file and gridsave.txt from
# the working directory: each start gets a fresh folder holding a copy of the
# program and both files.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-10}
build=$(cd "${2:-$root/build}" && pwd)
projects=100000
[ "$rounds" -ge 10 ] || { echo "at least 10 rounds" >&2; exit 2; }

for tool in Xvfb openbox xdotool xprop stdbuf; do
    command -v "$tool" >/dev/null || {
        echo "missing $tool: apt-get install -y xvfb openbox xdotool x11-utils" >&2
        exit 2
    }
done
for bin in "$build/taktomat" "$build/bench/taktomat_minimal" "$build/bench/bench_maketable"; do
    [ -x "$bin" ] || { echo "missing $bin: build first (cmake --build $build)" >&2; exit 2; }
done

source "$root/scripts/xsession.sh"
start_xsession 1024x768x24

# The three programs, each with the files it starts with.
ini() { printf '[pos]\ntop=20\nleft=10\n[panzahl]\nanz=%s\n[ontop]\nchecked=1\n' "$1"; }
mkdir "$tmp/A" "$tmp/B" "$tmp/C"
cp "$build/bench/taktomat_minimal" "$tmp/A/"
cp "$build/taktomat" "$tmp/B/"
ini 0 >"$tmp/B/projzeit.ini" # a count of 0: the sample project
cp "$build/taktomat" "$tmp/C/"
ini "$projects" >"$tmp/C/projzeit.ini"
"$build/bench/bench_maketable" "$projects" "$tmp/C"
declare -A program=([A]=taktomat_minimal [B]=taktomat [C]=taktomat [D]=taktomat)
declare -A title=([A]="minimal program" [B]="Taktomat, sample project"
    [C]="Taktomat, $projects projects" [D]="the same, with history")
keys="A B C D"

# D: C's folder after its first start, which wrote the history.
cp -r "$tmp/C" "$tmp/D"
(cd "$tmp/D" && exec ./taktomat) >"$tmp/D.first.log" 2>&1 &
first=$!
history="$tmp/D/taktomat-verlauf.csv"
for _ in $(seq 300); do
    [ -s "$history" ] && [ "$(wc -l <"$history")" -gt "$projects" ] && break
    sleep 0.1
done
kill -TERM "$first"
wait "$first" 2>/dev/null || true
[ "$(wc -l <"$history")" -gt "$projects" ] || { echo "no history written" >&2; exit 1; }

# A read that waits: `wait_ms 5` sleeps 5 ms without starting a process.
exec {never}<> <(:)
wait_ms() { read -r -t "$(printf '0.%03d' "$1")" -u "$never" _ || true; }

now_us() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }

# CPU time of all the process's threads in nanoseconds (builtins only: the
# look every 5 ms starts no process).
cpu_ns() {
    local f a _ n=0
    for f in /proc/"$1"/task/*/schedstat; do
        read -r a _ <"$f" 2>/dev/null && n=$((n + a))
    done
    echo "$n"
}

# Starts program $1 from a fresh copy of its folder; appends "mapped_ms
# ready_ms rss_kB" to $tmp/$1.times.
measure() {
    local key=$1 run="$tmp/run"
    rm -rf "$run"
    cp -r "$tmp/$key" "$run"

    coproc SPY { exec stdbuf -oL xprop -root -spy _NET_CLIENT_LIST; }
    local spy_pid=$SPY_PID line before
    read -r -t 10 -u "${SPY[0]}" before || before=""

    local start mapped="" pid
    start=$(now_us)
    (cd "$run" && exec "./${program[$key]}") >"$tmp/$key.log" 2>&1 &
    pid=$!
    while read -r -t 30 -u "${SPY[0]}" line; do
        local t id
        t=$(now_us)
        for id in $(grep -o '0x[0-9a-f]*' <<<"$line"); do
            grep -qw -- "$id" <<<"$before" && continue
            if [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$pid" ]; then
                mapped=$(((t - start) / 1000))
                break 2
            fi
        done
        before=$line
    done
    kill "$spy_pid" 2>/dev/null || true
    wait "$spy_pid" 2>/dev/null || true
    [ -n "$mapped" ] || { echo "${title[$key]}: no window mapped" >&2; cat "$tmp/$key.log" >&2; exit 1; }

    # Quiet: the CPU time has not moved for 100 ms (20 looks 5 ms apart).
    local last cur quiet=0 changed
    last=$(cpu_ns "$pid")
    changed=$(now_us)
    while [ "$quiet" -lt 20 ]; do
        wait_ms 5
        cur=$(cpu_ns "$pid")
        if [ "$cur" != "$last" ]; then
            last=$cur
            changed=$(now_us)
            quiet=0
        else
            quiet=$((quiet + 1))
        fi
    done
    local ready=$(((changed - start) / 1000)) cpu=$((last / 1000000))

    local left=$((2000 - ($(now_us) - start) / 1000 + mapped))
    [ "$left" -gt 0 ] && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
    local rss
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    # Taktomat saves at a termination signal, then ends.
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$mapped $ready $cpu $rss" >>"$tmp/$key.times"
}

echo "Start-up, $rounds interleaved rounds (A B C D ...), DISPLAY=$DISPLAY"
for round in $(seq "$rounds"); do
    for key in $keys; do measure "$key"; done
    printf '  round %2d:' "$round"
    for key in $keys; do printf '  %s %s' "$key" "$(tail -n1 "$tmp/$key.times" | tr ' ' '/')"; done
    echo
done
echo "  (mapped ms / ready ms / CPU ms / RSS kB)"

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
declare -A med
for key in $keys; do
    for col in 1 2 3 4; do med[$key$col]=$(cut -d' ' -f"$col" "$tmp/$key.times" | median); done
done

echo
printf '%-30s %10s %10s %10s %10s\n' "Medians" "mapped ms" "ready ms" "CPU ms" "RSS kB"
for key in $keys; do
    printf '%-30s %10s %10s %10s %10s\n' "${title[$key]}" "${med[${key}1]}" "${med[${key}2]}" \
        "${med[${key}3]}" "${med[${key}4]}"
done

met=1
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
target() { # what value limit
    local ok
    ok=$(awk -v v="$2" -v l="$3" 'BEGIN {print (v <= l) ? "met" : "MISSED"}')
    [ "$ok" = met ] || met=0
    printf '  %-46s %6sx, target <= %sx: %s\n' "$1" "$2" "$3" "$ok"
}
echo
echo "Ratios to the minimal program:"
target "mapped, sample project" "$(ratio "${med[B1]}" "${med[A1]}")" 1.2
target "mapped, $projects projects" "$(ratio "${med[C1]}" "${med[A1]}")" 2
target "ready, sample project" "$(ratio "${med[B2]}" "${med[A2]}")" 1.2
target "ready, $projects projects" "$(ratio "${med[C2]}" "${med[A2]}")" 2
target "ready, $projects projects with history" "$(ratio "${med[D2]}" "${med[A2]}")" 2
target "start-up CPU time, sample project" "$(ratio "${med[B3]}" "${med[A3]}")" 1.2
target "start-up CPU time, $projects projects" "$(ratio "${med[C3]}" "${med[A3]}")" 2
target "start-up CPU time, with history" "$(ratio "${med[D3]}" "${med[A3]}")" 2
target "resident memory, sample project" "$(ratio "${med[B4]}" "${med[A4]}")" 1.2
printf '  %-46s %6sx (no target of its own)\n' "resident memory, $projects projects" \
    "$(ratio "${med[C4]}" "${med[A4]}")"
printf '  %-46s %6sx (no target of its own)\n' "resident memory, with history" \
    "$(ratio "${med[D4]}" "${med[A4]}")"

bench="$build/bench/bench_tablefile"
if [ -x "$bench" ]; then
    fill=$("$bench" --benchmark_filter='ListFill/100000' 2>/dev/null |
        awk '/list refill of 100,000/ {print $5}')
    if [ -n "$fill" ]; then
        echo
        echo "List refill of $projects names (bench_tablefile): $fill ms"
        target "refill / ready, $projects projects" "$(ratio "$fill" "${med[C2]}")" 0.1
        target "refill / ready, sample project" "$(ratio "$fill" "${med[B2]}")" 0.1
    fi
fi
[ "$met" = 1 ]
