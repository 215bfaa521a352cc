# Shared by the end-to-end journeys (sourced): a fresh profile, pictures on
# request, failing with a picture, windows found by name, and ending the
# program as a user does. The journey sets `name` first and `pid` once kiv runs.

# A profile as on a first start; with skip_tip, the Tip of the Day stays away.
fresh_profile() {
  wine reg delete 'HKCU\Software\Tovin\Kiv' /f >/dev/null 2>&1 || true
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
