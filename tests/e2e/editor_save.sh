#!/usr/bin/env bash
# A user's first edit, end to end: kiv.exe started with a file, two bytes typed
# into the hex column with real key events, Ctrl+S, the window closed; the
# file on disk holds the typed bytes and nothing else changed.
# Usage: editor_save.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
name=editor_save
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq 64); do printf '0123456789abcdef'; done > "$work/typed.bin"

fresh_profile skip_tip

wine "$kiv" "$(winepath -w "$work/typed.bin")" &
pid=$!
win=$(wait_window '^FILE: typed.bin - Kiv$' 150) || fail "the main window did not appear"
sleep 2  # the first paint

# The first byte of the hex column: below the tab row, right of the tree and
# the offset column (the layout of a fresh profile).
xdotool mousemove --window "$win" "${E2E_HEX_X:-140}" "${E2E_HEX_Y:-148}" click 1
sleep 0.3
xdotool windowfocus "$win" 2>/dev/null || true
xdotool type --delay 80 '4142'
sleep 0.3
xdotool key --delay 80 ctrl+s
sleep 1
shot saved
# Alt+F4 closes the window as the user does (windowclose would only destroy
# the X window, which the program never hears of).
quit_program

expected="AB23456789abcdef"
actual=$(head -c 16 "$work/typed.bin")
[ "$actual" = "$expected" ] || fail "the file begins with '$actual', expected '$expected'"
[ "$(stat -c %s "$work/typed.bin")" = 1024 ] || fail "the file's size changed"
echo "e2e editor_save: the typed bytes are in the file"
