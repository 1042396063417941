#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and
# makes xchm the viewer for the help file where no CHM viewer is chosen.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev curl
  libespeak-ng-dev espeak-ng-data libasound2-dev
  pipewire pipewire-alsa wireplumber dbus-daemon
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev
  xvfb xauth x11-utils x11-apps
  openbox i3-wm
  weston xwayland qt6-wayland
  xchm
  clang libclang-rt-14-dev clang-format
  xdotool
  at-spi2-core python3-pyatspi qt6-base-private-dev
  xdg-utils
  desktop-file-utils appstream libglib2.0-bin
  file
  fonts-liberation2
  fp-utils
  python3
)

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
