#!/usr/bin/env bash
# A new file, end to end: File > New from the menu asks for its name, three
# bytes typed into it, Ctrl+S, the program closed; after a restart the file is
# reopened from "Recent Files" in the tree and holds the typed bytes.
# Usage: new_recent.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
name=new_recent
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
saved="$work/new.bin"

fresh_profile skip_tip

start_kiv
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+f n
wait_window '^Create New File$' >/dev/null || fail "File > New did not ask for a name"
sleep 0.5
xdotool type --delay 20 "$(winepath -w "$saved")"
xdotool key Return
wait_window '^FILE: new.bin - Kiv$' >/dev/null || fail "the new file did not open"
sleep 1
# The empty file's first byte; typing there inserts.
click_first_byte
xdotool windowfocus "$win" 2>/dev/null || true
xdotool type --delay 80 '414243'
sleep 0.5
xdotool key ctrl+s
sleep 1
shot typed
[ "$(head -c 16 "$saved" 2>/dev/null)" = "ABC" ] || fail "the file holds '$(head -c 16 "$saved" 2>/dev/null)', expected ABC"
quit_program

# After a restart: Recent Files, its first entry.
start_kiv
for try in $(seq 10); do
  focus_tree
  # "Recent Files"; Right expands it, or on an expanded item goes to its first file.
  xdotool key Home Down Right Right
  wait_window '^MRU: new.bin - Kiv$' 15 >/dev/null && break
  [ "$try" = 10 ] && fail "the file did not open from Recent Files"
done
shot recent
quit_program
[ "$(stat -c %s "$saved")" = 3 ] || fail "the file's size changed"
echo "e2e new_recent: the new file was saved and reopened from Recent Files"
