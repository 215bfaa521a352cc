#!/usr/bin/env bash
# A user's first edit, end to end: kiv.exe started with a file, two bytes typed
# into the hex column with real key events, Ctrl+S, the window closed; the
# file on disk holds the typed bytes and nothing else changed.
# Usage: editor_save.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq 64); do printf '0123456789abcdef'; done > "$work/typed.bin"

# A fresh profile without the Tip of the Day at start-up.
wine reg delete 'HKCU\Software\Tovin\Kiv' /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Tovin\Kiv\Tip' /v StartUp /t REG_DWORD /d 1 /f >/dev/null 2>&1

wine "$kiv" "$(winepath -w "$work/typed.bin")" &
pid=$!
fail() {
  echo "e2e editor_save: $*" >&2
  [ -n "${E2E_SHOT:-}" ] && import -window root "${E2E_SHOT%.png}-failed.png" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  exit 1
}
win=""
for _ in $(seq 150); do
  win=$(xdotool search --name '^FILE: typed.bin - Kiv$' 2>/dev/null | head -1) || true
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || fail "the main window did not appear"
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
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT"
# Alt+F4 closes the window as the user does (windowclose would only destroy
# the X window, which the program never hears of).
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+F4
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after its window was closed"

expected="AB23456789abcdef"
actual=$(head -c 16 "$work/typed.bin")
[ "$actual" = "$expected" ] || fail "the file begins with '$actual', expected '$expected'"
[ "$(stat -c %s "$work/typed.bin")" = 1024 ] || fail "the file's size changed"
echo "e2e editor_save: the typed bytes are in the file"
