#!/usr/bin/env bash
# The release folder, end to end: scripts/package makes the folder and the
# zip from the built programs; the zip unpacked elsewhere holds the four
# files, and kiv.exe started from there shows its window and, on a first
# start, the Tip of the Day read from the tips.txt beside it.
# Usage: package_start.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
name=package_start
. "$(dirname "$0")/lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KIV_PACKAGE_FROM=$(dirname "$kiv") "$root/scripts/package" "$work/out" >/dev/null || fail "scripts/package failed"
zip=$(ls "$work/out"/Kiv-*.zip) || fail "no zip was made"
mkdir "$work/unpacked"
(cd "$work/unpacked" && python3 -m zipfile -e "$zip" .)
folder=$(ls -d "$work/unpacked"/Kiv-*)
for f in kiv.exe pelk.exe kiv.chm tips.txt; do
  cmp -s "$folder/$f" "$(dirname "$kiv")/$f" || fail "$f in the zip is not the built one"
done

# A first start: no profile, so the Tip of the Day comes up.
fresh_profile
cd "$folder"
wine ./kiv.exe &
pid=$!
tip=$(wait_started '^Tip of the Day$') || fail "the Tip of the Day did not appear"
win=$(wait_window '^Kiv$' 5) || fail "the main window did not appear"
shot tip
xdotool windowfocus "$tip" 2>/dev/null || true
xdotool key Escape
sleep 0.5
quit_program
echo "e2e package_start: the packaged kiv.exe started from its folder"
