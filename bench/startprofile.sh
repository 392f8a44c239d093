#!/usr/bin/env bash
# Where the instructions of a start go: Taktomat's second start in a folder
# (the sample project, its files in step with the history, nothing to write)
# under callgrind, beside the minimal program, on a private X display (Xvfb
# with openbox), for one or more builds.
#
# usage: bench/startprofile.sh [BUILD_FOLDER...]
#   BUILD_FOLDER  where taktomat was built (default: build/); the first one
#                 also gives the minimal program (bench/taktomat_minimal)
#
# Each program runs under `valgrind --tool=callgrind` (all threads counted
# together) with a dump before each flush of the window to the screen; once
# it has been mapped and then quiet for 8 s, the profile is dumped again and
# the program ended. Two spans:
#   first paint  from the process's start until the first flush of the
#                window's pixels (the first dump);
#   quiet        from the start until the process has gone quiet (every dump
#                but the one of the ending).
# The table gives the instructions of each span and, inside the first one,
# of its parts (inclusive counts): the dynamic loader before main (the
# program's libraries, their relocations and constructors), the window
# module's loading (dlopen), QApplication, the window's construction (TForm1,
# most of it the font database and the fonts of its labels), show(), the rest
# of the code before the event loop, and the event loop until the first
# paint; after it, the start-up work (FormActivate) until quiet.
#
# Instructions are not time: the milliseconds in bench/README.md are these
# counts at the rate a start of the same build runs at (bench/startup.sh's CPU
# time over the instructions to quiet).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -gt 0 ] || set -- "$root/build"
builds=()
for folder in "$@"; do builds+=("$(cd "$folder" && pwd)"); done
minimal=${builds[0]}/bench/taktomat_minimal
for tool in valgrind callgrind_annotate callgrind_control Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || {
        echo "missing $tool: apt-get install -y valgrind xvfb openbox xdotool" >&2
        exit 2
    }
done
[ -x "$minimal" ] || { echo "missing $minimal: build first" >&2; exit 2; }

source "$root/scripts/xsession.sh"
start_xsession 1024x768x24

ini() { printf '[pos]\ntop=20\nleft=10\n[panzahl]\nanz=0\n[ontop]\nchecked=1\n'; }

# Runs ./PROGRAM in FOLDER until it is shown, waits, ends it with SIGTERM.
run_plain() { # FOLDER PROGRAM
    (cd "$1" && exec "./$2") >"$1.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    timeout 30 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null ||
        { echo "$1: no window" >&2; cat "$1.log" >&2; exit 1; }
    sleep 2
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

# The same under callgrind: dumps cg.1 (first paint), cg.2 … and, once quiet,
# one more; the ending goes into cg (not counted).
run_profiled() { # FOLDER PROGRAM
    (cd "$1" && exec valgrind --tool=callgrind --callgrind-out-file="$1/cg" \
        --dump-before='QWidgetRepaintManager::flush*' "./$2") >"$1.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    timeout 300 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null ||
        { echo "$1: no window under callgrind" >&2; cat "$1.log" >&2; exit 1; }
    sleep 8
    callgrind_control -d "$pid" >/dev/null 2>&1
    sleep 1
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

# Inclusive instructions of the functions matching the pattern, in one dump.
inclusive() { # DUMP PATTERN
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        { grep -E "$2" || true; } | head -n1 | awk '{gsub(",", "", $1); print $1 + 0}'
}
total() { sed -n 's/^summary: //p' "$1"; }
mi() { awk -v n="$1" 'BEGIN {printf "%.1f", n / 1e6}'; }

printf '%-32s' "millions of instructions"
labels=(minimal)
for b in "${builds[@]}"; do labels+=("$(git -C "$b/.." log -1 --format=%h 2>/dev/null || basename "$b")"); done
printf ' %12s' "${labels[@]}"
echo

declare -A cell
n=0
for program in minimal "${builds[@]}"; do
    folder="$tmp/p$n"
    mkdir "$folder"
    if [ "$program" = minimal ]; then
        cp "$minimal" "$folder/"
        name=taktomat_minimal
    else
        cp "$program/taktomat" "$folder/"
        ini >"$folder/projzeit.ini"
        name=taktomat
        run_plain "$folder" "$name" # the first start: the files and the history
    fi
    run_profiled "$folder" "$name"
    first="$folder/cg.1"
    dumps=("$folder"/cg.[0-9]*)
    quiet=0
    for d in "${dumps[@]}"; do quiet=$((quiet + $(total "$d"))); done
    cell[$n:first]=$(total "$first")
    cell[$n:quiet]=$quiet
    cell[$n:loader]=$(inclusive "$first" 'rtld.c:_dl_start ')
    # The module's loading: startWindow beyond the window it starts.
    start=$(inclusive "$first" ':startWindow\(')
    window=$(inclusive "$first" ':taktomatWindow[ (]')
    cell[$n:dlopen]=$([ -n "$start" ] && echo $((start - window)) || echo "")
    cell[$n:qapp]=$(inclusive "$first" ':QApplication::QApplication\(int&')
    cell[$n:form]=$(inclusive "$first" ':TForm1::TForm1\(')
    cell[$n:show]=$(inclusive "$first" ':QWidget::show\(\) ')
    cell[$n:exec]=$(inclusive "$first" ':QApplication::exec\(\) ')
    cell[$n:main]=${window:-$(inclusive "$first" '\?\?\?:main ')}
    activate=0
    for d in "${dumps[@]}"; do
        a=$(inclusive "$d" ':WindowControl::FormActivate\(\)')
        activate=$((activate + ${a:-0}))
    done
    cell[$n:activate]=$activate
    n=$((n + 1))
done

row() { # TITLE KEY
    local i v
    printf '%-32s' "$1"
    for ((i = 0; i < n; i++)); do
        v=${cell[$i:$2]:-}
        printf ' %12s' "$([ -n "$v" ] && mi "$v" || echo -)"
    done
    echo
}
row "to the first paint" first
row "  dynamic loader before main" loader
row "  window module (dlopen)" dlopen
row "  QApplication" qapp
row "  the window (TForm1)" form
row "  show()" show
row "  event loop to the first paint" exec
for ((i = 0; i < n; i++)); do
    rest=$((${cell[$i:main]:-0} - ${cell[$i:qapp]:-0} - ${cell[$i:form]:-0} - ${cell[$i:show]:-0} - ${cell[$i:exec]:-0}))
    cell[$i:rest]=$([ "$i" = 0 ] && echo "" || echo "$rest")
done
row "  the rest of the start code" rest
row "to quiet" quiet
row "  start-up work (FormActivate)" activate
