#!/usr/bin/env bash
# The release folder, end to end: scripts/package makes the folder and the
# zip from the built programs; the zip unpacked elsewhere holds the four
# files, and kiv.exe started from there shows its window and, on a first
# start, the Tip of the Day read from the tips.txt beside it.
# Usage: package_start.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "e2e package_start: $*" >&2
  [ -n "${E2E_SHOT:-}" ] && import -window root "${E2E_SHOT%.png}-failed.png" 2>/dev/null || true
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  exit 1
}
KIV_PACKAGE_FROM=$(dirname "$kiv") "$root/scripts/package" "$work/out" >/dev/null || fail "scripts/package failed"
zip=$(ls "$work/out"/Kiv-*.zip) || fail "no zip was made"
mkdir "$work/unpacked"
(cd "$work/unpacked" && python3 -m zipfile -e "$zip" .)
folder=$(ls -d "$work/unpacked"/Kiv-*)
for f in kiv.exe pelk.exe kiv.chm tips.txt; do
  cmp -s "$folder/$f" "$(dirname "$kiv")/$f" || fail "$f in the zip is not the built one"
done

# A first start: no profile, so the Tip of the Day comes up.
wine reg delete 'HKCU\Software\Tovin\Kiv' /f >/dev/null 2>&1 || true
cd "$folder"
wine ./kiv.exe &
pid=$!
tip=""
for _ in $(seq 100); do
  tip=$(xdotool search --name '^Tip of the Day$' 2>/dev/null | head -1) || true
  [ -n "$tip" ] && break
  sleep 0.2
done
[ -n "$tip" ] || fail "the Tip of the Day did not appear"
win=$(xdotool search --name '^Kiv$' 2>/dev/null | head -1) || fail "the main window did not appear"
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT"
xdotool windowfocus "$tip" 2>/dev/null || true
xdotool key Escape
sleep 0.5
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+F4
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after its window was closed"
echo "e2e package_start: the packaged kiv.exe started from its folder"
