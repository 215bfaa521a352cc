#!/usr/bin/env bash
# A checksum, a data operation and a bookmark, end to end: Select All,
# Checksum > Bytes, "Go There" in the result dialog selects the byte the sum
# names, Operations > Invert changes just that byte, Ctrl+S, a bookmark added
# there; after a restart the caret is moved away, the bookmark chosen from the
# Bookmarks menu selects that byte again and a second Invert puts it back.
# Usage: checksum_bookmark.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
name=checksum_bookmark
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 32 bytes summing to 6: the sum names offset 6.
python3 -c "import sys; sys.stdout.buffer.write(bytes([1, 2, 3]) + bytes(29))" > "$work/sum.bin"

fresh_profile skip_tip
start_kiv "$work/sum.bin"
click_first_byte
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key ctrl+a
sleep 0.3
xdotool key alt+m b
result=$(wait_window '^Checksum Result$') || fail "Checksum > Bytes showed no result"
sleep 0.5
shot result
# The result field has the focus; "Go There" is two tab stops on.
xdotool windowfocus "$result" 2>/dev/null || true
xdotool key Tab Tab space
sleep 0.5
xdotool search --name '^Checksum Result$' >/dev/null 2>&1 && fail "Go There did not close the result"
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+o i
sleep 0.5
xdotool key ctrl+s
sleep 1
shot saved
python3 - "$work/sum.bin" <<'PY' || fail "the file is not as expected after the first save"
import sys
data = open(sys.argv[1], 'rb').read()
expected = bytes([1, 2, 3, 0, 0, 0, 0xFF]) + bytes(25)
if data != expected:
    sys.exit(f'the file holds {data.hex()}, expected {expected.hex()}')
PY
xdotool key alt+b a
wait_window '^Bookmark Name$' >/dev/null || fail "Add Bookmark asked for no name"
sleep 0.5
xdotool key Return  # the offered name
sleep 0.5
quit_program

# After a restart: the caret moved away (no range: Invert is off), then the
# bookmark, the last entry of the Bookmarks menu.
start_kiv "$work/sum.bin"
sleep 1  # the place restored from the last run
# Below the data in the hex view (the bookmarks toolbar now takes a row more).
xdotool mousemove --window "$win" 400 400 click 1
sleep 0.5
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+b
sleep 0.5
shot bookmarks
xdotool key Up Return
sleep 0.5
xdotool key alt+o i
sleep 0.5
xdotool key ctrl+s
sleep 1
quit_program
cmp -s "$work/sum.bin" <(python3 -c "import sys; sys.stdout.buffer.write(bytes([1, 2, 3]) + bytes(29))") ||
  fail "the file holds $(xxd -p "$work/sum.bin"), expected the original bytes back"
echo "e2e checksum_bookmark: Go There, Invert and a bookmark kept across a restart"
