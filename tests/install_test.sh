#!/usr/bin/env bash
# Installs Taktomat into a temporary home whose name holds a blank, a quote
# and a dollar sign (as a user's folder may), and checks:
#   1. the installed files, the menu entry (desktop-file-validate finds
#      nothing to say, one main category) and the icons;
#   2. started through the menu entry's command line and through the command
#      in ~/.local/bin, each time from another folder, the installed program
#      runs in its program folder with the window module beside it: ended with SIGTERM, it has saved its files
#      there, and the second start has read what the first one left;
#   3. the uninstall script removes every installed file and leaves the data
#      files (gridsave.txt, projzeit.ini, auswertg.txt, taktomat.lauf) with
#      their folder; without data files the folder goes as well.
# usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail

cmake=$1
build=$2
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xsession.sh"
require_tools desktop-file-validate Xvfb openbox xdotool xprop
fail() { echo "FAIL: $*"; exit 1; }

home="$tmp/Bob's home \$x"
elsewhere="$tmp/elsewhere"
mkdir -p "$home" "$elsewhere"
prefix="$home/.local"
program_dir="$prefix/share/taktomat"
entry="$prefix/share/applications/taktomat.desktop"
command="$prefix/bin/taktomat"
icons="$prefix/share/icons/hicolor"
installed=("$program_dir/taktomat" "$program_dir/taktomathilfe.html" "$program_dir/taktomat.png"
           "$program_dir/uninstall" "$command" "$entry" "$icons/32x32/apps/taktomat.png"
           "$icons/64x64/apps/taktomat.png" "$icons/scalable/apps/taktomat.svg"
           "$program_dir/taktomat-fenster.so" "$program_dir/taktomat-idle-x11.so"
           "$program_dir/taktomat-idle-wayland.so")
data=(gridsave.txt projzeit.ini auswertg.txt taktomat.lauf taktomat-verlauf.csv)

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }

echo "== install"
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
for f in "${installed[@]}"; do [ -f "$f" ] || fail "not installed: $f"; done
for f in "$program_dir/taktomat" "$program_dir/uninstall" "$command"; do
    [ -x "$f" ] || fail "not executable: $f"
done
[ "$(png_size "$icons/32x32/apps/taktomat.png")" = 32x32 ] || fail "32x32 icon is $(png_size "$icons/32x32/apps/taktomat.png")"
[ "$(png_size "$icons/64x64/apps/taktomat.png")" = 64x64 ] || fail "64x64 icon is $(png_size "$icons/64x64/apps/taktomat.png")"
grep -q '<svg' "$icons/scalable/apps/taktomat.svg" || fail "the scalable icon is no SVG"
echo "ok"

echo "== menu entry"
# Not even a hint: one main category (two would put the entry into two menus).
validation=$(desktop-file-validate "$entry" 2>&1) || { echo "$validation"; fail "desktop-file-validate"; }
[ -z "$validation" ] || { echo "$validation"; fail "desktop-file-validate complains"; }
for line in 'Type=Application' 'Name=Taktomat' 'Icon=taktomat' 'Terminal=false' \
            'Categories=Office;ProjectManagement;'; do
    grep -qx "$line" "$entry" || fail "no '$line' in the menu entry"
done
grep -Eq '^Comment=.*(für|Arbeitszeit)' "$entry" || fail "no German comment"
# The command line as a launcher reads it: the entry's "\\" is one "\", then
# the quoting is the shell's double quotes. The first Exec line is the
# entry's own; the others belong to its actions.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n1)
exec_line=${exec_line//\\\\/\\}
eval "menu_command=($exec_line)"
[ "${menu_command[0]}" = "$command" ] || fail "the menu entry runs '${menu_command[0]}', not the command"
echo "ok"

start_xsession
export HOME="$home"

# Starts the program from the folder "elsewhere" with the given command line,
# waits for its window and for start-up, then ends it with SIGTERM.
run_and_end() {
    (cd "$elsewhere" && exec "$@") >>"$tmp/app.log" 2>&1 &
    local app=$!
    pids+=("$app")
    timeout 10 xdotool search --sync --onlyvisible --name '^Taktomat$' >/dev/null ||
        { cat "$tmp/app.log"; fail "the window did not appear"; }
    [ "$(readlink -f "/proc/$app/exe")" = "$(readlink -f "$program_dir/taktomat")" ] ||
        fail "not the installed program: $(readlink -f "/proc/$app/exe")"
    # The window from the module beside it, not from the build folder.
    grep -qF " $(readlink -f "$program_dir")/taktomat-fenster.so" "/proc/$app/maps" ||
        fail "the window is not the installed module: $(grep -o '/.*taktomat-fenster.so' "/proc/$app/maps" | head -n1)"
    [ "$(readlink -f "/proc/$app/cwd")" = "$(readlink -f "$program_dir")" ] ||
        fail "working folder $(readlink -f "/proc/$app/cwd")"
    sleep 1
    kill -TERM "$app"
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not end"
    [ -z "$(ls -A "$elsewhere")" ] || fail "files left in the starting folder: $(ls -A "$elsewhere")"
    return 0
}

echo "== start from the menu"
run_and_end "${menu_command[@]}"
for f in projzeit.ini gridsave.txt; do
    [ -f "$program_dir/$f" ] || fail "no $f in the program folder"
done
grep -q 'Muster Projekt' "$program_dir/gridsave.txt" || fail "the sample project was not saved"
echo "ok"

echo "== start with the command"
# A project of its own in the program folder: the command's program must
# load it from there and save it back.
printf '\xe8\x03\x00\x00\x05\x00\x00\x00\x021#\x0eZweiter Start#\x025#\x0315#\x027#' >"$program_dir/gridsave.txt"
run_and_end "$command"
grep -q 'Zweiter Start' "$program_dir/gridsave.txt" || fail "the command's program did not read the program folder's table"
grep -q 'anz=1' "$program_dir/projzeit.ini" || fail "settings not saved"
echo "ok"

echo "== uninstall"
printf 'Bericht\r\n' >"$program_dir/auswertg.txt"
printf '[lauf]\r\n' >"$program_dir/taktomat.lauf"
(cd "$program_dir" && md5sum "${data[@]}") >"$tmp/data.md5"
"$program_dir/uninstall"
for f in "${installed[@]}"; do [ ! -e "$f" ] || fail "left behind: $f"; done
(cd "$program_dir" && md5sum --quiet -c "$tmp/data.md5") || fail "the data files changed"
[ "$(ls -A "$program_dir" | sort | tr '\n' ' ')" = "auswertg.txt gridsave.txt projzeit.ini taktomat-verlauf.csv taktomat.lauf " ] ||
    fail "the program folder holds: $(ls -A "$program_dir")"
echo "ok"

echo "== uninstall without data files"
"$cmake" --install "$build" --prefix "$tmp/fresh/.local" >/dev/null
"$tmp/fresh/.local/share/taktomat/uninstall"
[ ! -e "$tmp/fresh/.local/share/taktomat" ] || fail "an empty program folder is left"
[ -z "$(find "$tmp/fresh" -type f)" ] || fail "left behind: $(find "$tmp/fresh" -type f)"
echo "ok"
echo "5 passed, 0 failed"
