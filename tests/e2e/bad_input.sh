#!/usr/bin/env bash
# Bad input, end to end: offsets that are not valid in Go To Offset, an empty
# search, numbers that do not parse, a fill pattern of no hex digits, renaming and
# deleting bookmarks with none chosen, a split of a file that does not exist,
# unifying a file into itself, a missing file and a folder that does not
# exist; each ends in the program's own message (read from the screen with
# wintext), the program goes on, and the file open all the while is unchanged
# on disk and closes without a prompt.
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

fresh_profile skip_tip
start_kiv "$work/keep.bin"
click_first_byte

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

# refused KEYS CAPTION TEXT MESSAGE: KEYS (pressed in the main window) open
# the dialog CAPTION; whatever its field offers is replaced by TEXT, typed;
# Return is refused with MESSAGE and the dialog stays.
refused() {
  xdotool windowfocus "$win" 2>/dev/null || true
  # shellcheck disable=SC2086
  xdotool key $1
  wait_window "^$2\$" >/dev/null || fail "$1 opened no dialog '$2'"
  sleep 0.3
  xdotool key ctrl+a BackSpace
  [ -z "$3" ] || xdotool type --delay 50 "$3"
  xdotool key Return
  expect_box "$4"
  still_open "$2"
}

# Find Text with nothing to find (the selected byte it offers removed); Find
# Integer with a number beyond 32 bits (the field takes digits only; Find >
# Find Integer has no letter: the second entry of the menu); Find Float with
# a text that is no number.
refused ctrl+f "Find Text Data" "" "You have forgot to enter the data"
refused "alt+d Down Return" "Find Integer Value" 9999999999 "Please enter an integer."
refused "alt+d f" "Find Floating Point Value" 1.5.2 "Please enter a number."

# Fill With Values over the whole file with a pattern of no hex digits (each
# taken out as it is typed), so an empty one.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key ctrl+a
refused "alt+l f" "Fill Selection With Hex Values" xyz "You have forgot to enter the data"

# Edit Bookmarks with no bookmark to rename or delete.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+b e
dialog=$(wait_window '^Edit Bookmarks$') || fail "Bookmarks > Edit Bookmarks opened no dialog"
sleep 0.3
xdotool key alt+r
expect_box "Please select a bookmark."
xdotool windowfocus "$dialog" 2>/dev/null || true
xdotool key alt+d
expect_box "Please select a bookmark(s)."
still_open "Edit Bookmarks"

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

# Unify: the open file as both the new file and the file to add, then a file
# to add that does not exist, then a new file in a folder that does not exist.
# Each is refused in the log; the open file keeps its bytes.
unify_log() {  # EXPECTED-LINE: waits for a failure line, then checks for EXPECTED-LINE
  local log="" tries
  for tries in $(seq 50); do
    log=$(wine "$wintext" "$unify" 2>/dev/null | tr -d '\r') || true
    [ "$(grep -cF "The operation don not complete successful" <<<"$log")" -ge "$failures" ] && break
    sleep 0.2
  done
  grep -qF "$1" <<<"$log" || fail "the unify log says: $(tr '\n' '|' <<<"$log")"
  [ "$(grep -cF "The operation don not complete successful" <<<"$log")" -ge "$failures" ] ||
    fail "the unify did not end as failed: $(tr '\n' '|' <<<"$log")"
}
replace_field() {  # "X Y" TEXT: click, select all of it, type
  # shellcheck disable=SC2086
  xdotool mousemove --window "$win" $1 click 1
  sleep 0.2
  xdotool key End shift+Home
  xdotool type --delay 10 "$2"
}
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+t u
wait_window '^UNIFY:' >/dev/null || fail "Tools > Unify Files opened no form"
unify=$(xdotool getwindowname "$(wait_window '^UNIFY:')")
sleep 1
replace_field "${E2E_FIELD1:-517 182}" "$(winepath -w "$work/keep.bin")"
replace_field "${E2E_FIELD2:-517 232}" "$(winepath -w "$work/keep.bin")"
# shellcheck disable=SC2086
xdotool mousemove --window "$win" ${E2E_RUN_BUTTON:-781 761} click 1
failures=1
unify_log "The file to be added is the new file itself"
replace_field "${E2E_FIELD2:-517 232}" "$(winepath -w "$work/missing.bin")"
# shellcheck disable=SC2086
xdotool mousemove --window "$win" ${E2E_RUN_BUTTON:-781 761} click 1
failures=2
unify_log "Opening source file - $(winepath -w "$work/missing.bin")"
replace_field "${E2E_FIELD1:-517 182}" "$(winepath -w "$work/nofolder/joined.bin")"
replace_field "${E2E_FIELD2:-517 232}" "$(winepath -w "$work/before.bin")"
# shellcheck disable=SC2086
xdotool mousemove --window "$win" ${E2E_RUN_BUTTON:-781 761} click 1
failures=3
unify_log "Opening destanation file - $(winepath -w "$work/nofolder/joined.bin")"
shot unify
[ -e "$work/nofolder" ] && fail "a failed unify made the folder"
ls "$work" | grep -q '^kiv' && fail "a failed unify left its temporary file"

# Still running, nothing changed, and no prompt at the end.
kill -0 "$pid" 2>/dev/null || fail "the program ended"
quit_program
cmp -s "$work/keep.bin" "$work/before.bin" || fail "the file changed"
echo "e2e bad_input: each refusal said why, the program went on, the file is unchanged"
