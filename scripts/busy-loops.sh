# Busy loops beside a test run, for the scripts that look for cases that
# pass only on a quiet machine (sourced, not run): start_busy N keeps N cores
# busy until stop_busy, which also runs when the script exits.

busy=()

stop_busy() {
  if [ ${#busy[@]} -gt 0 ]; then
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  busy=()
}
trap stop_busy EXIT

start_busy() {
  local loop
  for loop in $(seq "$1"); do
    (while :; do :; done) &
    busy+=($!)
  done
  echo "${0##*/}: $1 busy loops running"
}
