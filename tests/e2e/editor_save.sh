#!/usr/bin/env bash
# A user's first edit, end to end: kiv.exe started with a file; two bytes typed
# into the hex column and three into the character column with real key
# events, two of them undone and one redone; two bytes selected with the
# keyboard and filled with zeros (Del); Ctrl+S, the window closed; the file
# on disk holds exactly that and nothing else changed.
# Usage: editor_save.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
name=editor_save
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq 64); do printf '0123456789abcdef'; done > "$work/typed.bin"
cp "$work/typed.bin" "$work/before.bin"

fresh_profile skip_tip

start_kiv "$work/typed.bin"

click_first_byte
xdotool windowfocus "$win" 2>/dev/null || true
xdotool type --delay 80 '4142'
# The character column: byte k of the first line is at E2E_CHAR_X + 8 k (8-pixel cells).
char_x=${E2E_CHAR_X:-778}
xdotool mousemove --window "$win" $((char_x + 32)) "${E2E_HEX_Y:-148}" click 1
sleep 0.3
xdotool type --delay 80 'xyz'
xdotool key --delay 80 ctrl+z ctrl+z ctrl+y  # "z" and "y" undone, "y" back
sleep 0.3
# Bytes 8 and 9 selected from the keyboard and filled with zeros.
xdotool mousemove --window "$win" $((char_x + 64)) "${E2E_HEX_Y:-148}" click 1
sleep 0.3
xdotool key --delay 80 shift+Right Delete  # the selection runs from its start to its end, both in
sleep 0.3
xdotool key --delay 80 ctrl+s
sleep 1
shot saved
# Alt+F4 closes the window as the user does (windowclose would only destroy
# the X window, which the program never hears of).
quit_program

expected="4142323378793637000061626364656630"
actual=$(head -c 17 "$work/typed.bin" | od -An -tx1 | tr -d ' \n')
[ "$actual" = "$expected" ] || fail "the file begins with $actual, expected $expected"
cmp -s <(tail -c +18 "$work/typed.bin") <(tail -c +18 "$work/before.bin") || fail "bytes after the edited ones changed"
[ "$(stat -c %s "$work/typed.bin")" = 1024 ] || fail "the file's size changed"
echo "e2e editor_save: the typed, undone, redone and filled bytes are in the file"
