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
# Partition 2's bytes a spread of values, so that the chart has bars.
drive_image "$work/drive.img" "
for i in range(2048 * 512, (2048 + 4096) * 512):
    img[i] = (i * 7 + i // 5) % 256
"

fresh_profile skip_tip
KIV_IMAGE_DRIVES="$(winepath -w "$work/drive.img")" KIV_IMAGE_DRIVES_IN_PLACE=1 start_kiv
open_partition2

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
