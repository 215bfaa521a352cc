# Shared by the end-to-end journeys (sourced): a fresh profile, pictures on
# request, failing with a picture, windows found by name, and ending the
# program as a user does. The journey sets `name` first and `pid` once kiv runs.

# A profile as on a first start; with skip_tip, the Tip of the Day stays away.
fresh_profile() {
  wine reg delete 'HKCU\Software\Tovin\Kiv' /f >/dev/null 2>&1 || true
  # The journeys click at pixel positions laid out for a tree 100 pixels wide
  # (a first start fits the tree to its names instead).
  wine reg add 'HKCU\Software\Tovin\Kiv\Settings' /v cxCur0 /t REG_DWORD /d 100 /f >/dev/null 2>&1
  if [ "${1:-}" = skip_tip ]; then
    wine reg add 'HKCU\Software\Tovin\Kiv\Tip' /v StartUp /t REG_DWORD /d 1 /f >/dev/null 2>&1
  fi
}

# shot NAME: a picture of the screen when E2E_SHOT names a file.
shot() { [ -n "${E2E_SHOT:-}" ] && import -window root "${E2E_SHOT%.png}-$1.png" 2>/dev/null || true; }

fail() {
  echo "e2e $name: $*" >&2
  shot failed
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  exit 1
}

# wait_window NAME-REGEX [TRIES]: prints the id of the first window of that
# name, waiting up to TRIES x 0.2 s (100 unless told); fails quietly.
wait_window() {
  local id=""
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# wait_started NAME-REGEX: prints the id of the first window of that name once
# the program `pid` shows it. A first start under a new prefix can take a
# minute (Wine's font and prefix work), so it waits up to 180 s; a program
# that ends before its window shows fails at once.
wait_started() {
  local id=""
  for _ in $(seq 900); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "e2e $name: the program ended before '$1' appeared" >&2; return 1; }
    sleep 0.2
  done
  return 1
}

# start_kiv [FILE]: kiv.exe started in the background (on FILE when given;
# settings can be given as environment assignments before the call); sets
# pid, and win once the main window shows ("FILE: name - Kiv", or "Kiv"),
# then waits for the first paint.
start_kiv() {
  local title='^Kiv$'
  if [ $# -gt 0 ]; then
    wine "$kiv" "$(winepath -w "$1")" &
    title="^FILE: $(basename "$1") - Kiv\$"
  else
    wine "$kiv" &
  fi
  pid=$!
  win=$(wait_started "$title") || fail "the main window did not appear"
  sleep 2
}

# The first byte of the hex view (a fresh profile's layout) clicked: it has
# the caret, and the view the keyboard.
click_first_byte() {
  xdotool mousemove --window "$win" "${E2E_HEX_X:-140}" "${E2E_HEX_Y:-148}" click 1
  sleep 0.3
}

# expect_box TEXT: a message box of the program ("Kiv") shows TEXT, read with
# the journey's `wintext` program; it is closed with Return.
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

# Alt+F4 on the main window `win`, then waits for the program to end.
quit_program() {
  xdotool windowfocus "$win" 2>/dev/null || true
  xdotool key alt+F4
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  fail "the program did not end after its window was closed"
}

# Gives the device tree of `win` the keyboard by clicking its empty part (below
# the last item, in a fresh profile's layout). An item the tree opens moves
# the focus to its view, so a journey calls this again before the next key.
focus_tree() {
  xdotool mousemove --window "$win" "${E2E_TREE_X:-50}" "${E2E_TREE_Y:-600}" click 1
  sleep 0.3
  xdotool windowfocus "$win" 2>/dev/null || true
}

# drive_image FILE [PYTHON]: a 4 MiB image of drive 0 with partition 1 at
# sector 64 (960 sectors) and partition 2 at sector 2048 (4096 sectors);
# PYTHON, when given, then changes the bytearray `img` before it is written.
drive_image() {
  python3 - "$1" "${2:-}" <<'PY'
import struct, sys
img = bytearray(4 * 1024 * 1024)
def entry(kind, start, count):
    return struct.pack('<B3sB3sII', 0, b'\0\0\0', kind, b'\0\0\0', start, count)
img[446:462] = entry(0x06, 64, 960)
img[462:478] = entry(0x07, 2048, 4096)
img[510:512] = b'\x55\xaa'
exec(sys.argv[2])
open(sys.argv[1], 'wb').write(img)
PY
}

# Opens the image drive's partition 2 from the tree with the keyboard: the
# drive, then its partitions in turn (each opens its own tab). A loaded
# machine may still be filling the tree, so each step is tried again.
open_partition2() {
  local try
  for try in $(seq 10); do
    focus_tree
    xdotool key Home H  # the first hard drive: the image
    wait_window '^HDD: 1 - Kiv$' 15 >/dev/null && break
    [ "$try" = 10 ] && fail "the drive did not open from the tree"
  done
  for try in $(seq 10); do
    focus_tree
    xdotool key Right Down  # expanded; its first partition opens
    wait_window 'PART: 1 - Kiv$' 15 >/dev/null && break
    [ "$try" = 10 ] && fail "partition 1 did not open from the tree"
  done
  for try in $(seq 10); do
    focus_tree
    xdotool key Down
    wait_window 'PART: 2 - Kiv$' 15 >/dev/null && break
    [ "$try" = 10 ] && fail "partition 2 did not open from the tree"
  done
  sleep 1
}
