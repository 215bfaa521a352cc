#!/usr/bin/env bash
# A new file, end to end: File > New from the menu asks for its name, three
# bytes typed into it, Ctrl+S, the program closed; after a restart the file is
# reopened from "Recent Files" in the tree and holds the typed bytes.
# Usage: new_recent.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
saved="$work/new.bin"

wine reg delete 'HKCU\Software\Tovin\Kiv' /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Tovin\Kiv\Tip' /v StartUp /t REG_DWORD /d 1 /f >/dev/null 2>&1
pid=""
shot() { [ -n "${E2E_SHOT:-}" ] && import -window root "${E2E_SHOT%.png}-$1.png" 2>/dev/null || true; }
fail() {
  echo "e2e new_recent: $*" >&2
  shot failed
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  exit 1
}
opened() {  # NAME-REGEX: the id of a window of that name appearing within seconds
  local id=""
  for _ in $(seq "${2:-50}"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
quit() {
  xdotool windowfocus "$win" 2>/dev/null || true
  xdotool key alt+F4
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  fail "the program did not end after its window was closed"
}

wine "$kiv" &
pid=$!
win=$(opened '^Kiv$' 100) || fail "the main window did not appear"
sleep 2
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+f n
opened '^Create New File$' >/dev/null || fail "File > New did not ask for a name"
sleep 0.5
xdotool type --delay 20 "$(winepath -w "$saved")"
xdotool key Return
opened '^FILE: new.bin - Kiv$' >/dev/null || fail "the new file did not open"
sleep 1
# The empty file's first byte; typing there inserts.
xdotool mousemove --window "$win" "${E2E_HEX_X:-140}" "${E2E_HEX_Y:-148}" click 1
sleep 0.3
xdotool windowfocus "$win" 2>/dev/null || true
xdotool type --delay 80 '414243'
xdotool key ctrl+s
sleep 1
shot typed
[ "$(head -c 16 "$saved" 2>/dev/null)" = "ABC" ] || fail "the file holds '$(head -c 16 "$saved" 2>/dev/null)', expected ABC"
quit

# After a restart: Recent Files, its first entry.
wine "$kiv" &
pid=$!
win=$(opened '^Kiv$' 100) || fail "the main window did not appear again"
sleep 2
for try in $(seq 10); do
  xdotool mousemove --window "$win" "${E2E_TREE_X:-50}" "${E2E_TREE_Y:-600}" click 1
  sleep 0.3
  xdotool windowfocus "$win" 2>/dev/null || true
  # "Recent Files"; Right expands it, or on an expanded item goes to its first file.
  xdotool key Home Down Right Right
  opened '^MRU: new.bin - Kiv$' 15 >/dev/null && break
  [ "$try" = 10 ] && fail "the file did not open from Recent Files"
done
shot recent
quit
[ "$(stat -c %s "$saved")" = 3 ] || fail "the file's size changed"
echo "e2e new_recent: the new file was saved and reopened from Recent Files"
