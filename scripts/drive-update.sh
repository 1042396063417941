#!/usr/bin/env bash
# Drives one firmware update of the program on the current X display the way
# a user would: presses the update key, answers "Yes" to the download, "Ok"
# in the confirmation once the unit is back on, and "Ok" to the success
# message, then ends the program. The whole screen is saved at every step:
# SCREENSHOT (the success message) and beside it SCREENSHOT's name with
# -1-window, -2-question, -3-confirmation and -4-result.
#
# usage: drive-update.sh PROGRAM_DIR SCREENGRAB SCREENSHOT LOG
# (the program's own output goes to LOG)
#
# When LUMIVANE_WINDOW_MANAGER names one (for example openbox), it is started
# on the display first.
#
# Windows are found by title and size with xdotool; clicks are placed in the
# window's own coordinates (a window manager's frame does not move them) and
# follow the program's layouts at 15 twips per pixel (96 dpi):
#   main window 537 wide: the update key's centre at (100, 97)
#   message box 281 x 213 (prompt 3816 x 2016 twips, buttons 1332 x 372):
#     one button centred at (137, 187), the first of two at (89, 187)
#   confirmation 330 x 218: Ok at (272, 200)
set -euo pipefail

program_dir="$1"
screengrab="$2"
screenshot="$3"
log="$4"

# Prints the id of the visible window whose title matches and whose width is
# given, waiting up to the given seconds; fails when none appears.
wait_for_window() {
  local title="$1" width="$2" seconds="$3" deadline
  deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
      local WINDOW X Y WIDTH HEIGHT SCREEN
      eval "$(xdotool getwindowgeometry --shell "$id")"
      if [ "$WIDTH" = "$width" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.2
  done
  return 1
}

window_gone() {
  ! wait_for_window "$1" "$2" 1 >/dev/null
}

click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Saves the whole screen as step NUMBER-NAME, once what was drawn has settled.
capture() {
  sleep 0.5
  "$screengrab" "${screenshot%.png}-$1.png" 2>>"$log"
}

start_window_manager() {
  local manager="${LUMIVANE_WINDOW_MANAGER:-}"
  [ -n "$manager" ] || return 0
  "$manager" >>"$log" 2>&1 &
  window_manager=$!
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "drive-update: the window manager $manager did not start" >&2
  exit 1
}

window_manager=""
program=""
finish() {
  for process in $program $window_manager; do
    kill -TERM "$process" 2>/dev/null || true
    wait "$process" 2>/dev/null || true
  done
}
trap finish EXIT

fail() {
  "$screengrab" "$screenshot" || true
  echo "drive-update: $1 (screenshot: $screenshot)" >&2
  exit 1
}

: >"$log"
start_window_manager
"$program_dir/Lumivane.exe" >>"$log" 2>&1 &
program=$!

window=$(wait_for_window '^Lumivane$' 537 30) || fail "the program's window did not appear"
# Start-up takes three seconds; the first poll then finds the unit.
sleep 5
capture 1-window
click "$window" 100 97

box=$(wait_for_window '^Lumivane Update$' 281 60) || fail "no download question"
capture 2-question
click "$box" 89 187

dialog=$(wait_for_window '^Lumivane Update$' 330 120) || fail "no flash confirmation"
capture 3-confirmation
# Ok is enabled once the unit has switched itself back on.
for _ in $(seq 1 60); do
  window_gone '^Lumivane Update$' 330 && break
  click "$dialog" 272 200
  sleep 1
done

box=$(wait_for_window '^Lumivane Update$' 281 300) || fail "the flash did not end with a message"
capture 4-result
cp "${screenshot%.png}-4-result.png" "$screenshot"
click "$box" 137 187
sleep 2
