#!/usr/bin/env bash
# Makes Debian's xchm the user's viewer for CHM files, so the help key (which
# opens Lumivane.chm through xdg-open) shows the help, unless a default for
# that type is already set, by the user or the system: such a choice stays.
# xdg-mime writes the user's own list ($XDG_CONFIG_HOME/mimeapps.list).
set -euo pipefail

viewer=xchm.desktop
# The type xdg-mime gives a .chm file, and its older alias.
types=(application/vnd.ms-htmlhelp application/x-chm)

data_dirs() {
  local IFS=:
  printf '%s\n' "${XDG_DATA_HOME:-$HOME/.local/share}" ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
}

# The folders whose mimeapps.list files (also per desktop, such as
# gnome-mimeapps.list) may hold defaults, in the order xdg-mime reads them.
association_dirs() {
  local IFS=:
  printf '%s\n' "${XDG_CONFIG_HOME:-$HOME/.config}" ${XDG_CONFIG_DIRS:-/etc/xdg}
  data_dirs | sed 's|$|/applications|'
}

viewer_installed() {
  local dir
  while IFS= read -r dir; do
    [ -f "$dir/applications/$viewer" ] && return 0
  done < <(data_dirs)
  return 1
}

# True when a [Default Applications] section names a program for any of the types.
default_set() {
  local dir file type
  while IFS= read -r dir; do
    for file in "$dir"/*mimeapps.list; do
      [ -f "$file" ] || continue
      for type in "${types[@]}"; do
        awk -v key="$type=" '
          /^[ \t]*\[/ { section = $0; next }
          section == "[Default Applications]" && index($0, key) == 1 && length($0) > length(key) { found = 1 }
          END { exit !found }' "$file" && return 0
      done
    done
  done < <(association_dirs)
  return 1
}

if ! command -v xdg-mime >/dev/null || ! viewer_installed || default_set; then
  exit 0
fi
xdg-mime default "$viewer" "${types[@]}"
