#!/usr/bin/env bash
# Drives one firmware update of the program on the current X display the way
# a user would: presses the update key, answers "Yes" to the download, "Ok"
# in the confirmation once the unit is back on, saves a screenshot of the
# success message, clicks its "Ok" and ends the program.
#
# usage: drive-update.sh PROGRAM_DIR SCREENGRAB SCREENSHOT LOG
# (the program's own output goes to LOG)
#
# Windows are found by title and size with xdotool; the click points follow
# the program's layouts at 15 twips per pixel (96 dpi):
#   main window 537 wide: the update key's centre at (100, 97)
#   message box 281 x 213 (prompt 3816 x 2016 twips, buttons 1332 x 372):
#     one button centred at (137, 187), the first of two at (89, 187)
#   confirmation 330 x 218: Ok at (272, 200)
set -euo pipefail

program_dir="$1"
screengrab="$2"
screenshot="$3"
log="$4"

# Prints "X Y" of the visible window whose title matches and whose width is
# given, waiting up to the given seconds; fails when none appears.
wait_for_window() {
  local title="$1" width="$2" seconds="$3" deadline
  deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
      local WINDOW X Y WIDTH HEIGHT SCREEN
      eval "$(xdotool getwindowgeometry --shell "$id")"
      if [ "$WIDTH" = "$width" ]; then
        echo "$X $Y"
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
  xdotool mousemove --sync "$1" "$2" click 1
}

"$program_dir/Lumivane.exe" >"$log" 2>&1 &
program=$!
finish() {
  kill -TERM "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}
trap finish EXIT

fail() {
  "$screengrab" "$screenshot" || true
  echo "drive-update: $1 (screenshot: $screenshot)" >&2
  exit 1
}

read -r x y < <(wait_for_window '^Lumivane$' 537 30) || fail "the program's window did not appear"
# Start-up takes three seconds; the first poll then finds the unit.
sleep 5
click $((x + 100)) $((y + 97))

read -r x y < <(wait_for_window '^Lumivane Update$' 281 60) || fail "no download question"
click $((x + 89)) $((y + 187))

read -r x y < <(wait_for_window '^Lumivane Update$' 330 120) || fail "no flash confirmation"
# Ok is enabled once the unit has switched itself back on.
for _ in $(seq 1 60); do
  window_gone '^Lumivane Update$' 330 && break
  click $((x + 272)) $((y + 200))
  sleep 1
done

read -r x y < <(wait_for_window '^Lumivane Update$' 281 300) || fail "the flash did not end with a message"
sleep 0.5
"$screengrab" "$screenshot" 2>>"$log"
click $((x + 137)) $((y + 187))
sleep 2
