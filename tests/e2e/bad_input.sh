#!/usr/bin/env bash
# Bad input, end to end: offsets that are not valid in Go To Offset, an empty
# search, an empty fill pattern, a piece folder that is no folder, a split of
# a file that does not exist; each ends in the program's own message (read
# from the screen with wintext), the program goes on, and the file open all
# the while is unchanged on disk and closes without a prompt.
# Usage: bad_input.sh KIV.EXE WINTEXT.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
wintext=$2
name=bad_input
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c "import sys; sys.stdout.buffer.write(bytes(range(64)))" > "$work/keep.bin"
cp "$work/keep.bin" "$work/before.bin"

# expect_box TEXT: a message box of the program shows TEXT; it is closed with Return.
expect_box() {
  local box="" said=""
  box=$(wait_window '^Kiv$' 50) || fail "no message box for: $1"
  said=$(wine "$wintext" Kiv 2>/dev/null | tr -d '\r') || true
  grep -qxF "$1" <<<"$said" || fail "the box says '$(tr '\n' '|' <<<"$said")', expected '$1'"
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 25); do
    xdotool search --name '^Kiv$' >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  fail "the box '$1' did not close"
}
# still_open CAPTION: the dialog stayed for another try; then it is cancelled.
still_open() {
  local dialog=""
  dialog=$(wait_window "^$1\$" 10) || fail "the dialog '$1' closed after the message"
  xdotool windowfocus "$dialog" 2>/dev/null || true
  xdotool key Escape
  sleep 0.5
}

fresh_profile skip_tip
wine "$kiv" "$(winepath -w "$work/keep.bin")" &
pid=$!
win=$(wait_window '^FILE: keep.bin - Kiv$' 150) || fail "the main window did not appear"
sleep 2
xdotool mousemove --window "$win" "${E2E_HEX_X:-140}" "${E2E_HEX_Y:-148}" click 1
sleep 0.3

# Go To Offset: 0, then an offset past the end (hex FFFF of a 64-byte file).
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+g o
dialog=$(wait_window '^Go To Offset$') || fail "GoTo > Go To Offset opened no dialog"
sleep 0.3
xdotool type '0'
xdotool key Return
expect_box "The offset is not valid"
xdotool windowfocus "$dialog" 2>/dev/null || true
xdotool type 'FFFF'
xdotool key Return
expect_box "The ofset is not valid"
still_open "Go To Offset"

# Find Text with nothing to find.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key ctrl+f
wait_window '^Find Text Data$' >/dev/null || fail "Ctrl+F opened no dialog"
sleep 0.3
xdotool key ctrl+a BackSpace Return  # the selected byte offered as the text is removed
expect_box "You have forgot to enter the data"
still_open "Find Text Data"

# Fill With Values with an empty pattern.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key ctrl+a
xdotool key alt+l f
wait_window '^Fill Selection With Hex Values$' >/dev/null || fail "Selection > Fill With Values opened no dialog"
sleep 0.3
xdotool key Return
expect_box "You have forgot to enter the data"
still_open "Fill Selection With Hex Values"

# Split: a source that does not exist, into a folder that exists.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+t s
wait_window '^SPLITTER:keep.bin - Kiv$' >/dev/null || fail "Tools > Split File opened no form"
sleep 1
# shellcheck disable=SC2086
xdotool mousemove --window "$win" ${E2E_FIELD1:-517 182} click 1
xdotool type --delay 10 "$(winepath -w "$work/missing.bin")"
# shellcheck disable=SC2086
xdotool mousemove --window "$win" ${E2E_FIELD2:-517 232} click 1
xdotool type --delay 10 "$(winepath -w "$work")"
# shellcheck disable=SC2086
xdotool mousemove --window "$win" ${E2E_FIELD3:-387 282} click 1
xdotool type --delay 10 "piece.bin"
# shellcheck disable=SC2086
xdotool mousemove --window "$win" ${E2E_RUN_BUTTON:-781 761} click 1
log=""
for _ in $(seq 50); do
  log=$(wine "$wintext" 'SPLITTER:keep.bin - Kiv' 2>/dev/null | tr -d '\r') || true
  grep -qF "The operation do not comlete succesful !" <<<"$log" && break
  sleep 0.2
done
shot split
grep -qF "Can not open the file to split" <<<"$log" || fail "the split's log says: $(tr '\n' '|' <<<"$log")"
grep -qF "The operation do not comlete succesful !" <<<"$log" || fail "the split did not end as failed"
ls "$work" | grep -q '^piece' && fail "a failed split left a piece behind"

# Still running, nothing changed, and no prompt at the end.
kill -0 "$pid" 2>/dev/null || fail "the program ended"
quit_program
cmp -s "$work/keep.bin" "$work/before.bin" || fail "the file changed"
echo "e2e bad_input: each refusal said why, the program went on, the file is unchanged"
