#!/usr/bin/env bash
# Start-up of Taktomat beside the minimal Qt Widgets program of its size
# (bench/minimal), on a private X display (Xvfb with the openbox window manager).
#
# usage: bench/startup.sh [ROUNDS] [BUILD_FOLDER...]
#   ROUNDS        rounds of the interleaved run, at least 10 (default 10)
#   BUILD_FOLDER  where taktomat was built (default: build/); the first one
#                 also gives bench/ (the minimal program, the table maker).
#                 With two or three folders, say this change's build and the
#                 builds before it, every build's starts take their turn in
#                 each round, and a table puts the builds side by side.
#
# One interleaved run, round by round: the minimal program (A), then for each
# build Taktomat with the sample project (B), Taktomat with 100,000 projects
# meeting the run history for the first time (C: it writes one opening line
# per project) and the same table with its history (D: every later start,
# which reads the history through to check it against the table; left out
# for a build that keeps no history), so a busy moment of the machine falls
# on all of them alike. For each start it measures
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
# targets for each build, the builds side by side, and with bench_tablefile
# built, the list refill of 100,000 names against the first build's
# start-up. Exit status 1 when the first build misses a target.
#
# Taktomat reads projzeit.ini beside the program file and gridsave.txt from
# the working directory: each start gets a fresh folder holding a copy of the
# program and both files.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-10}
shift || true
[ $# -gt 0 ] || set -- "$root/build"
builds=()
for folder in "$@"; do builds+=("$(cd "$folder" && pwd)"); done
build=${builds[0]}
projects=100000
[ "$rounds" -ge 10 ] || { echo "at least 10 rounds" >&2; exit 2; }

for tool in Xvfb openbox xdotool xprop stdbuf; do
    command -v "$tool" >/dev/null || {
        echo "missing $tool: apt-get install -y xvfb openbox xdotool x11-utils" >&2
        exit 2
    }
done
for bin in "$build/bench/taktomat_minimal" "$build/bench/bench_maketable"; do
    [ -x "$bin" ] || { echo "missing $bin: build first (cmake --build $build)" >&2; exit 2; }
done
for b in "${builds[@]}"; do
    [ -x "$b/taktomat" ] || { echo "missing $b/taktomat: build first (cmake --build $b --target taktomat)" >&2; exit 2; }
done

# A build's name: the commit of the sources it was configured from ("+" when
# they held changes not committed), else its folder.
build_label() {
    local src label
    src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null)
    label=$(git -C "${src:-/nonexistent}" log -1 --format=%h 2>/dev/null) || label=""
    if [ -n "$label" ]; then
        git -C "$src" diff --quiet HEAD 2>/dev/null || label+="+"
        echo "$label"
    else
        echo "$(basename "$(dirname "$1")")/$(basename "$1")"
    fi
}

source "$root/scripts/xsession.sh"
start_xsession 1024x768x24

# The programs, each with the files it starts with: A, and B$i C$i D$i for
# build i.
ini() { printf '[pos]\ntop=20\nleft=10\n[panzahl]\nanz=%s\n[ontop]\nchecked=1\n' "$1"; }
mkdir "$tmp/A" "$tmp/table"
cp "$build/bench/taktomat_minimal" "$tmp/A/"
"$build/bench/bench_maketable" "$projects" "$tmp/table"
declare -A program=([A]=taktomat_minimal) title=([A]="minimal program")
declare -a label
keys="A"

# The first start in a folder, ended by SIGTERM once it has gone quiet after
# its window was mapped: for a build with a run history, it has written the
# history then (the opening lines at start-up, or at the latest when it saves
# on SIGTERM).
first_start() {
    local folder=$1 pid
    (cd "$folder" && exec ./taktomat) >"$folder.first.log" 2>&1 &
    pid=$!
    timeout 30 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null ||
        { echo "$folder: no window" >&2; cat "$folder.first.log" >&2; exit 1; }
    local last cur quiet=0
    last=$(cpu_ns "$pid")
    while [ "$quiet" -lt 50 ]; do
        wait_ms 10
        cur=$(cpu_ns "$pid")
        if [ "$cur" = "$last" ]; then quiet=$((quiet + 1)); else last=$cur quiet=0; fi
    done
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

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

for i in "${!builds[@]}"; do
    n=$((i + 1))
    label[$n]=$(build_label "${builds[$i]}")
    mkdir "$tmp/B$n" "$tmp/C$n"
    cp "${builds[$i]}/taktomat" "$tmp/B$n/"
    ini 0 >"$tmp/B$n/projzeit.ini" # a count of 0: the sample project
    cp "${builds[$i]}/taktomat" "$tmp/table/gridsave.txt" "$tmp/C$n/"
    ini "$projects" >"$tmp/C$n/projzeit.ini"
    program[B$n]=taktomat program[C$n]=taktomat program[D$n]=taktomat
    title[B$n]="Taktomat, sample project" title[C$n]="Taktomat, $projects projects"
    title[D$n]="the same, with history"
    keys+=" B$n C$n"
    # D: C's folder after its first start, which wrote the history.
    cp -r "$tmp/C$n" "$tmp/D$n"
    first_start "$tmp/D$n"
    history="$tmp/D$n/taktomat-verlauf.csv"
    if [ ! -e "$history" ]; then
        rm -rf "$tmp/D$n" # a build without a run history
    elif [ "$(wc -l <"$history")" -gt "$projects" ]; then
        keys+=" D$n"
    else
        echo "${builds[$i]}: history of $(wc -l <"$history") lines, expected over $projects" >&2
        exit 1
    fi
done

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

echo "Start-up, $rounds interleaved rounds ($keys), DISPLAY=$DISPLAY"
for n in "${!label[@]}"; do echo "  build $n: ${label[$n]} (${builds[$((n - 1))]})"; done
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
    for col in 1 2 3 4; do med[$key:$col]=$(cut -d' ' -f"$col" "$tmp/$key.times" | median); done
done

echo
printf '%-40s %10s %10s %10s %10s\n' "Medians" "mapped ms" "ready ms" "CPU ms" "RSS kB"
for key in $keys; do
    name=${title[$key]}
    [ "$key" = A ] || name="${label[${key:1}]}: $name"
    printf '%-40s %10s %10s %10s %10s\n' "$name" "${med[$key:1]}" "${med[$key:2]}" \
        "${med[$key:3]}" "${med[$key:4]}"
done

met=1
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# Ratio of column $2 of start $1 to the minimal program's; "-" for a start
# the build does not have.
r() { if [ -n "${med[$1:$2]:-}" ]; then ratio "${med[$1:$2]}" "${med[A:$2]}"; else echo -; fi; }
target() { # what value limit [counts: 1 when a miss fails the run]
    local ok
    [ "$2" = - ] && return
    ok=$(awk -v v="$2" -v l="$3" 'BEGIN {print (v <= l) ? "met" : "MISSED"}')
    [ "$ok" = met ] || [ "${4:-1}" = 0 ] || met=0
    printf '  %-46s %6sx, target <= %sx: %s\n' "$1" "$2" "$3" "$ok"
}
info() { [ "$2" = - ] || printf '  %-46s %6sx (no target of its own)\n' "$1" "$2"; }
for n in "${!label[@]}"; do
    counts=$([ "$n" = 1 ] && echo 1 || echo 0)
    echo
    echo "Ratios to the minimal program, build $n (${label[$n]}):"
    target "mapped, sample project" "$(r B$n 1)" 1.2 "$counts"
    target "mapped, $projects projects" "$(r C$n 1)" 2 "$counts"
    target "ready, sample project" "$(r B$n 2)" 1.2 "$counts"
    target "ready, $projects projects" "$(r C$n 2)" 2 "$counts"
    target "ready, $projects projects with history" "$(r D$n 2)" 2 "$counts"
    target "start-up CPU time, sample project" "$(r B$n 3)" 1.2 "$counts"
    target "start-up CPU time, $projects projects" "$(r C$n 3)" 2 "$counts"
    target "start-up CPU time, with history" "$(r D$n 3)" 2 "$counts"
    target "resident memory, sample project" "$(r B$n 4)" 1.2 "$counts"
    info "resident memory, $projects projects" "$(r C$n 4)"
    info "resident memory, with history" "$(r D$n 4)"
done

if [ "${#builds[@]}" -gt 1 ]; then
    mib() { if [ -n "${med[$1:4]:-}" ]; then awk -v k="${med[$1:4]}" 'BEGIN {printf "%.1f", k / 1024}'; else echo -; fi; }
    row() { # name, then one value a build
        local name=$1
        shift
        printf '  %-34s' "$name"
        printf ' %12s' "$@"
        echo
    }
    each() { # column letter, measure: the value of every build
        local n out=()
        for n in "${!label[@]}"; do out+=("$("$1" "$2$n" "$3")"); done
        echo "${out[@]}"
    }
    rx() { local v; v=$(r "$1" "$2"); [ "$v" = - ] && echo - || echo "${v}x"; }
    echo
    echo "Side by side (ratios to the minimal program, medians):"
    row "" "${label[@]}"
    row "mapped, sample project" $(each rx B 1)
    row "mapped, $projects projects" $(each rx C 1)
    row "ready, sample project" $(each rx B 2)
    row "ready, $projects projects" $(each rx C 2)
    row "ready, with history" $(each rx D 2)
    row "start-up CPU, sample project" $(each rx B 3)
    row "start-up CPU, $projects projects" $(each rx C 3)
    row "start-up CPU, with history" $(each rx D 3)
    row "resident memory, sample project" $(each rx B 4)
    row "resident MiB, sample project" $(each mib B 4)
    row "resident MiB, $projects projects" $(each mib C 4)
    row "resident MiB, with history" $(each mib D 4)
    echo "  (minimal program: ${med[A:2]} ms ready, ${med[A:3]} ms CPU, $(mib A) MiB)"
fi

bench="$build/bench/bench_tablefile"
if [ -x "$bench" ]; then
    fill=$("$bench" --benchmark_filter='ListFill/100000' 2>/dev/null |
        awk '/list refill of 100,000/ {print $5}')
    if [ -n "$fill" ]; then
        echo
        echo "List refill of $projects names (bench_tablefile): $fill ms"
        target "refill / ready, $projects projects" "$(ratio "$fill" "${med[C1:2]}")" 0.1
        target "refill / ready, sample project" "$(ratio "$fill" "${med[B1:2]}")" 0.1
    fi
fi
[ "$met" = 1 ]
