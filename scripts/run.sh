#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program's main job with
# nothing to set up by hand. Everything it keeps lies in build/demo/:
#   site/     a loopback update site: an empty program list and a firmware
#             list offering a package one build newer than the unit's firmware
#   unit/     the simulated unit's state (a flashed unit stays flashed; the
#             next run offers the next build)
#   program/  the program folder, whose Lumivane.ini points at the site
# The unit is plugged in and switches itself back on a few seconds after the
# program powers it down for the download. On the user's display the program
# runs until it is powered off: press the update key (the big round button)
# to download and flash the firmware. Without a display it runs on a virtual
# one, drives one firmware update by itself and saves a screenshot of every
# step; LUMIVANE_WINDOW_MANAGER=openbox runs that window manager there too
# (installed as the Debian package of that name). build/ is built without
# the tests and benchmarks, which scripts/test.sh builds again.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what building and running the program needs: the tests' packages
# (their sound server among them) would change the machine for everyone.
bash scripts/deps.sh run ${LUMIVANE_WINDOW_MANAGER:+"$LUMIVANE_WINDOW_MANAGER"}
bash scripts/build.sh -DLUMIVANE_TESTS=OFF

build_program_dir="$PWD/build/program"
demo_dir="$PWD/build/demo"
site_dir="$demo_dir/site"
program_dir="$demo_dir/program"
unitctl="$program_dir/unitctl"
screenshot="$PWD/build/screenshots/run.png"
export LUMIVANE_UNIT_DIR="$demo_dir/unit"

prepare_program_folder() {
  mkdir -p "$program_dir"
  for file in Lumivane.exe Lumivane.dll Lumivane.chm cmd.exe unitctl; do
    cp -f "$build_program_dir/$file" "$program_dir/$file"
  done
}

prepare_unit() {
  if [ ! -e "$LUMIVANE_UNIT_DIR/unit.state" ]; then
    "$unitctl" init --serial 4711 --firmware 1.2.7 --battery 3.7 >/dev/null
  fi
  "$unitctl" on
  "$unitctl" plug
  "$unitctl" auto-on 3
}

# The firmware list offers a package of the unit's major version, one build
# newer than the unit's firmware.
prepare_site() {
  local firmware major minor build version name
  firmware=$("$unitctl" status | sed -n 's/.*"firmware": "\([0-9.]*\)".*/\1/p')
  IFS=. read -r major minor build <<<"$firmware"
  version="$major.$minor.$((build + 1))"
  name="LV_${major}_${minor}_$((build + 1))_EN.fyx"
  rm -rf "$site_dir"
  mkdir -p "$site_dir/prog" "$site_dir/fw"
  printf 'Lumivane program files: none newer\r\n' >"$site_dir/prog/list.txt"
  "$PWD/build/tools/mkfyx/mkfyx" --language EN --version "$version" \
    --member block=10,size=600000,name=CODE.BIN --member block=50,size=40000,name=DATA.BIN \
    "$site_dir/fw/LV_${major}_${minor}_$((build + 1))_" >/dev/null
  printf '@%s, %s, %s, %s\r\nFaster satellite fix.\r\nClearer LCD contrast steps.\r\n' \
    "$name" "$version" "$(date +%Y-%m-%d)" "$(stat -c %s "$site_dir/fw/$name")" >"$site_dir/fw/list_EN.txt"
  echo "Update site offers $name (firmware $version) to the unit at $firmware."
}

start_site() {
  rm -f "$demo_dir/site.port"
  python3 tests/support/http_server.py --root "$site_dir" --port-file "$demo_dir/site.port" \
    --idle-timeout 0 >/dev/null &
  site_server=$!
  trap 'kill "$site_server" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    [ -s "$demo_dir/site.port" ] && break
    sleep 0.1
  done
  site="127.0.0.1:$(cat "$demo_dir/site.port")"
}

# Keeps the other settings (window position, levels, the last download) and
# points the update lists at the local site.
write_settings() {
  local ini="$program_dir/Lumivane.ini"
  [ -e "$ini" ] || printf '[LUMIVANE]\r\n' >"$ini"
  sed -i -E '/^[[:space:]]*(sURL|fURL|Internet)[[:space:]]*=/Id' "$ini"
  sed -i -E "s|^\[LUMIVANE\]\r?$|[LUMIVANE]\r\nInternet = True\r\nsURL = $site/prog/list.txt\r\nfURL = $site/fw/list_??.txt\r|" "$ini"
}

run_headless() {
  mkdir -p "$(dirname "$screenshot")"
  rm -f "${screenshot%.png}"*.png
  xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    bash scripts/drive-update.sh "$program_dir" "$PWD/build/tools/screengrab/screengrab" "$screenshot" \
    "$demo_dir/program.log"
  echo "No display: drove one firmware update on a virtual one."
  echo "The unit's firmware is now $("$unitctl" status | sed -n 's/.*"firmware": "\([0-9.]*\)".*/\1/p')."
  echo "Screenshot: $screenshot (each step: ${screenshot%.png}-*.png)"
}

prepare_program_folder
prepare_unit
prepare_site
start_site
write_settings
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$program_dir/Lumivane.exe"
else
  run_headless
fi
