#!/usr/bin/env bash
# Split and unify, end to end: Tools > Split File cuts a 3,000,000-byte file
# into pieces of the default 1.44 MB typed into its form; Tools > Unify Files
# appends the pieces one by one to a new file, which then equals the original.
# Usage: split_unify.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
name=split_unify
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 3000000 /dev/urandom > "$work/source.bin"
mkdir "$work/pieces"

# Where the forms' fields are in the window of a fresh profile (the first
# text field, the second, the first file name, and the Split / Do It button).
field1="${E2E_FIELD1:-517 182}"
field2="${E2E_FIELD2:-517 232}"
field3="${E2E_FIELD3:-387 282}"
button="${E2E_RUN_BUTTON:-781 761}"
# Replaces a field's text as a user does: click, select it all, type.
type_into() {  # "X Y" TEXT
  # shellcheck disable=SC2086
  xdotool mousemove --window "$win" $1 click 1
  sleep 0.2
  xdotool key End shift+Home
  xdotool type --delay 10 "$2"
}
press() {  # "X Y"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$win" $1 click 1
}

fresh_profile skip_tip
start_kiv "$work/source.bin"
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+t s
wait_window '^SPLITTER:source.bin - Kiv$' >/dev/null || fail "Tools > Split File opened no form"
sleep 1
type_into "$field1" "$(winepath -w "$work/source.bin")"
type_into "$field2" "$(winepath -w "$work/pieces")"
type_into "$field3" "piece.bin"
shot split-form
press "$button"
for _ in $(seq 100); do
  [ "$(ls "$work/pieces" | wc -l)" = 3 ] && [ "$(stat -c %s "$work/pieces/piece02.bin" 2>/dev/null)" = 50880 ] && break
  sleep 0.2
done
shot split-done
ls "$work/pieces" | tr '\n' ' ' | grep -qx 'piece00.bin piece01.bin piece02.bin ' ||
  fail "the pieces are: $(ls "$work/pieces" | tr '\n' ' ')"
for p in piece00 piece01; do
  [ "$(stat -c %s "$work/pieces/$p.bin")" = 1474560 ] || fail "$p.bin holds $(stat -c %s "$work/pieces/$p.bin") bytes"
done

xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+t u
wait_window '^UNIFY:' >/dev/null || fail "Tools > Unify Files opened no form"
sleep 1
type_into "$field1" "$(winepath -w "$work/joined.bin")"
size=0
for p in piece00 piece01 piece02; do
  type_into "$field2" "$(winepath -w "$work/pieces/$p.bin")"
  press "$button"
  size=$((size + $(stat -c %s "$work/pieces/$p.bin")))
  for _ in $(seq 100); do
    [ "$(stat -c %s "$work/joined.bin" 2>/dev/null || echo 0)" = "$size" ] && break
    sleep 0.2
  done
done
shot unify-done
cmp -s "$work/source.bin" "$work/joined.bin" || fail "the unified file differs from the original ($(stat -c %s "$work/joined.bin" 2>/dev/null) bytes)"
quit_program
echo "e2e split_unify: three pieces, joined back into the original bytes"
