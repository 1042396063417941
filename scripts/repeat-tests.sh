#!/usr/bin/env bash
# Runs the chosen tests round after round beside busy loops, to find the
# cases that fail now and then on a loaded machine. Prints each round's
# outcome and each failed case with how it ended and its message; exits 1
# when any round failed. Not part of CI.
#
# usage: repeat-tests.sh [ROUNDS] [REGEX]
#   ROUNDS  how many rounds of `ctest -R REGEX` (default 20)
#   REGEX   the CTest names to run (default: the screen suites)
# LUMIVANE_BUILD_DIR   the tree, build (default) or build-asan, built first
# LUMIVANE_BUSY_LOOPS  busy loops beside the tests (default 6)
# LUMIVANE_TEST_JOBS   cases run at once, ctest's -j (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-20}"
regex="${2:-^screen_tests}"
tree="${LUMIVANE_BUILD_DIR:-build}"
loops="${LUMIVANE_BUSY_LOOPS:-6}"
jobs="${LUMIVANE_TEST_JOBS:-4}"
source scripts/test-trees.sh
source scripts/busy-loops.sh

case "$tree" in
  build) build_normal >/dev/null ;;
  build-asan) build_sanitized >/dev/null ;;
  *)
    echo "repeat-tests: LUMIVANE_BUILD_DIR must be build or build-asan" >&2
    exit 2
    ;;
esac

# Each failed case of a round: its name, how ctest saw it end (Failed,
# Timeout, SEGFAULT ...) and its output without GoogleTest's banners.
print_failures() {
  python3 - "$1" "$2" <<'EOF'
import re, sys, xml.etree.ElementTree as ET
log, junit = sys.argv[1], sys.argv[2]
with open(log, errors="replace") as f:
    endings = dict(re.findall(r"^\s*\d+ - (\S+) \((.+)\)$", f.read(), re.M))
noise = re.compile(r"^(\[[ =A-Z-]+\]|Note: Google Test filter|QStandardPaths: |\s*\d+ FAILED TESTS?$|\s*$)")
for case in ET.parse(junit).getroot().iter("testcase"):
    if case.get("status") != "fail":
        continue
    name = case.get("name")
    print(f"  {name} ({endings.get(name, 'Failed')}, {float(case.get('time', 0)):.1f} s)")
    lines = [l for l in (case.findtext("system-out") or "").splitlines() if not noise.match(l)]
    for line in lines[:40]:
        print(f"    {line}")
    if len(lines) > 40:
        print(f"    ... {len(lines) - 40} more lines")
EOF
}

logs="$(mktemp -d "${TMPDIR:-/tmp}/repeat-tests.XXXXXX")"
start_busy "$loops"
failed=0
for round in $(seq "$rounds"); do
  log="$logs/round-$round.log"
  junit="$logs/round-$round.xml"
  if (cd "$tree" && ctest -R "$regex" -j"$jobs" --output-junit "$junit" >"$log" 2>&1); then
    if ! grep -q '<testcase' "$junit"; then
      echo "repeat-tests: no test matches $regex in $tree" >&2
      exit 2
    fi
    echo "round $round: passed"
  else
    failed=$((failed + 1))
    echo "round $round: failed"
    print_failures "$log" "$junit" || tail -n 20 "$log"
  fi
done
echo "repeat-tests: $((rounds - failed)) of $rounds rounds of '$regex' passed in $tree" \
  "(ctest -j$jobs beside $loops busy loops); logs in $logs"
[ "$failed" = 0 ]
