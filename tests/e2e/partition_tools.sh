#!/usr/bin/env bash
# A partition's property page and byte analysis, end to end: partition 2 of an
# image drive opened from the tree, Tools > Properties and Tools > Analysys on
# its tab; each opens in a tab of its own, and the analysis ends with the
# chart's bars on the screen.
# Usage: partition_tools.sh KIV.EXE   (needs DISPLAY, a Wine prefix and xdotool)
set -euo pipefail
kiv=$1
name=partition_tools
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Drive 0: partition 1 at sector 64, partition 2 at sector 2048, its bytes a
# spread of values so that the chart has bars.
python3 - "$work/drive.img" <<'PY'
import struct, sys
img = bytearray(4 * 1024 * 1024)
def entry(kind, start, count):
    return struct.pack('<B3sB3sII', 0, b'\0\0\0', kind, b'\0\0\0', start, count)
img[446:462] = entry(0x06, 64, 960)
img[462:478] = entry(0x07, 2048, 4096)
img[510:512] = b'\x55\xaa'
for i in range(2048 * 512, (2048 + 4096) * 512):
    img[i] = (i * 7 + i // 5) % 256
open(sys.argv[1], 'wb').write(img)
PY

fresh_profile skip_tip
KIV_IMAGE_DRIVES="$(winepath -w "$work/drive.img")" KIV_IMAGE_DRIVES_IN_PLACE=1 wine "$kiv" &
pid=$!
win=$(wait_window '^Kiv$') || fail "the main window did not appear"
sleep 2
# A loaded machine may still be filling the tree: each step is tried again.
for try in $(seq 10); do
  focus_tree
  xdotool key Home H  # the first hard drive: the image
  wait_window '^HDD: 1 - Kiv$' 15 >/dev/null && break
  [ "$try" = 10 ] && fail "the drive did not open from the tree"
done
for try in $(seq 10); do
  focus_tree
  xdotool key Right Down Down  # expanded; its partitions open in turn
  wait_window 'PART: 2 - Kiv$' 15 >/dev/null && break
  [ "$try" = 10 ] && fail "partition 2 did not open from the tree"
done
sleep 1

xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+t p
wait_window '^PROPERTIES: HDD: 1 PART: 2 - Kiv$' >/dev/null || fail "Tools > Properties opened no property page"
sleep 1
shot properties
# The analysis acts on the current tab: the partition's editor again.
xdotool key ctrl+shift+Tab 2>/dev/null || true
for try in $(seq 5); do
  xdotool windowfocus "$win" 2>/dev/null || true
  xdotool key alt+t a
  wait_window '^ANALYSIS: .*PART: 2 - Kiv$' 25 >/dev/null && break
  [ "$try" = 5 ] && fail "Tools > Analysys opened no analysis"
done
# The chart's bars (their colour) appear once the count ends.
bars=0
for _ in $(seq 50); do
  sleep 0.4
  import -window root "$work/chart.png"
  bars=$(convert "$work/chart.png" -fill black +opaque 'rgb(50,120,150)' -fill white -opaque 'rgb(50,120,150)' \
           -format '%[fx:int(mean*w*h)]' info:)
  [ "$bars" -gt 2000 ] && break
done
shot analysis
[ "$bars" -gt 2000 ] || fail "no chart was drawn ($bars pixels of the bars' colour)"
quit_program
echo "e2e partition_tools: the partition's property page and its chart"
