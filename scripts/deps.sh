#!/usr/bin/env bash
# Installs the Debian packages that one use of the tree needs, asking apt only
# for what is missing, then makes xchm the viewer for the help file where no
# CHM viewer is chosen.
#
# usage: deps.sh run|test [PACKAGE...]
#   run   building and running the program (scripts/run.sh): the compiler
#         and libraries, the virtual display and the tools the demo drives it
#         with, the help viewer, python3 for the loopback update site
#   test  all of run, and what only the tests use (scripts/test.sh, CI):
#         GoogleTest and Google Benchmark, clang's fuzzer and clang-format,
#         the window managers and compositor the screen suites start, the
#         install checks' validators, a screen reader's accessibility bus
#         and client (at-spi2-core, pyatspi) with Qt's private headers that
#         switch Qt's accessibility on in process, and the sound server the
#         speech tests start (PipeWire and WirePlumber, and PipeWire's ALSA
#         plugin, which makes PipeWire the ALSA default of every program on
#         the machine)
#   PACKAGE  more packages, such as the window manager run.sh is asked for
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev
  libespeak-ng-dev espeak-ng-data libasound2-dev
  zlib1g-dev
  libx11-dev
  fp-utils
  fonts-liberation2
  xvfb xauth x11-utils xdotool
  xchm xdg-utils file
  python3
)

test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  pipewire pipewire-alsa wireplumber dbus-daemon
  x11-apps openbox i3-wm
  weston xwayland qt6-wayland
  desktop-file-utils appstream libglib2.0-bin
  at-spi2-core python3-pyatspi qt6-base-private-dev
  curl
)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: deps.sh run|test [PACKAGE...]" >&2
    exit 2
    ;;
esac
packages+=("${@:2}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash "$(dirname "$0")/chm-viewer.sh"
