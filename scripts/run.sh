#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from its folder with
# a simulated unit plugged in (its state kept in build/demo-unit, so a flashed
# unit stays flashed between runs). On the user's display the program runs
# until it is powered off. Without a display it runs for a few seconds on a
# virtual one, and a screenshot shows what a user would have seen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

program_dir="$PWD/build/program"
screenshot="$PWD/build/screenshots/run.png"
headless_seconds="${LUMIVANE_RUN_SECONDS:-8}"

prepare_unit() {
  export LUMIVANE_UNIT_DIR="$PWD/build/demo-unit"
  if [ ! -e "$LUMIVANE_UNIT_DIR/unit.state" ]; then
    "$program_dir/unitctl" init --serial 4711 --firmware 1.2.7 --battery 3.7
  fi
  "$program_dir/unitctl" on
  "$program_dir/unitctl" plug
}

run_headless() {
  mkdir -p "$(dirname "$screenshot")"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1/Lumivane.exe" &
    pid=$!
    sleep "$2"
    "$3" "$4"
    kill -TERM "$pid"
    wait "$pid"
  ' run "$program_dir" "$headless_seconds" "$PWD/build/tools/screengrab/screengrab" "$screenshot"
  echo "No display: ran the program for ${headless_seconds} s on a virtual one."
  echo "Screenshot: $screenshot"
}

prepare_unit
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program_dir/Lumivane.exe"
fi
run_headless
