#!/usr/bin/env bash
# A partition of an image drive, end to end: opened from the device tree with
# the keyboard, a hex string to be replaced by one of another length refused
# (a drive keeps its size), then replaced everywhere with Replace All, saved
# after the confirmation; the image differs from before only in the replaced
# bytes.
# Usage: replace_partition.sh KIV.EXE WINTEXT.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
wintext=$2
name=replace_partition
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The text in two sectors of partition 2.
drive_image "$work/drive.img" "
for sector in (2050, 3000):
    img[sector * 512 + 10:sector * 512 + 18] = b'KIVMARK!'
"
cp "$work/drive.img" "$work/before.img"

fresh_profile skip_tip
KIV_IMAGE_DRIVES="$(winepath -w "$work/drive.img")" KIV_IMAGE_DRIVES_IN_PLACE=1 start_kiv

open_partition2

# Replace > Replace Hex: "KIVMARK!" by "ki", then by "kivmark!".
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+r h
wait_window '^Find and Replace Hex Value$' >/dev/null || fail "Replace Hex did not open its dialog"
xdotool type --delay 50 '4B49564D41524B21'
xdotool key Tab
xdotool type --delay 50 '6B69'
xdotool key Return
expect_box "The lenght of the two strings must be equal"
still_open "Find and Replace Hex Value"

xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+r h
dialog=$(wait_window '^Find and Replace Hex Value$') || fail "Replace Hex did not open its dialog again"
xdotool type --delay 50 '4B49564D41524B21'
xdotool key Tab
xdotool type --delay 50 '6B69766D61726B21'
xdotool key Return
sleep 1
# The dialog opens again on the first match, with Replace All enabled.
dialog=$(wait_window '^Find and Replace Hex Value$') || fail "no match was found"
shot replace
xdotool mousemove --window "$dialog" "${E2E_REPLACE_ALL_X:-267}" "${E2E_REPLACE_ALL_Y:-308}" click 1
box=$(wait_window '^Tovin Software Kiv$') || fail "no count of matches"
shot count
xdotool windowfocus "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do
  xdotool search --name '^Tovin Software Kiv$' >/dev/null 2>&1 || break
  sleep 0.2
done
# Ctrl+S once the editor has the keyboard again; a busy machine may need a second try.
confirm=""
for _ in $(seq 3); do
  xdotool windowfocus "$win" 2>/dev/null || true
  xdotool key ctrl+s
  confirm=$(wait_window '^Save$' 50) && break
done
[ -n "$confirm" ] || fail "saving a partition did not ask first"
sleep 0.5
shot confirm
xdotool windowfocus "$confirm" 2>/dev/null || true
xdotool key y  # Yes to the confirmation naming the partition (No is its default)
for _ in $(seq 50); do
  xdotool search --name '^Save$' >/dev/null 2>&1 || break
  sleep 0.2
done
sleep 1
quit_program

python3 - "$work/before.img" "$work/drive.img" <<'PY' || fail "the image is not as expected"
import sys
before, after = (open(p, 'rb').read() for p in sys.argv[1:3])
expected = bytearray(before)
for sector in (2050, 3000):
    expected[sector * 512 + 10:sector * 512 + 18] = b'kivmark!'
if len(after) != len(before):
    sys.exit(f'the size changed: {len(after)}')
changed = sorted({i // 512 for i in range(len(after)) if after[i] != before[i]})
if after != bytes(expected):
    sys.exit(f'changed sectors {changed}, expected [2050, 3000] with the new text')
PY
echo "e2e replace_partition: only the replaced bytes changed"
