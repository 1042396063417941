#!/usr/bin/env bash
# Runs the whole suite, normal and sanitizer builds, several times over while
# a busy loop runs on every core beside it, to find the cases that hold only
# on a quiet machine. Not part of CI: run it after changing how a test waits.
#
# usage: stress-tests.sh [repeats]   (default 3: each case must pass 3 times)
set -euo pipefail
cd "$(dirname "$0")/.."
repeats="${1:-3}"
bash scripts/deps.sh test
source scripts/test-trees.sh
source scripts/busy-loops.sh

# Builds first on a quiet machine, so that the load falls on the tests only.
build_normal >/dev/null
build_sanitized >/dev/null

start_busy "$(nproc)"
failed=()
test_normal --repeat until-fail:"$repeats" || failed+=(build)
test_sanitized --repeat until-fail:"$repeats" || failed+=(build-asan)
if [ ${#failed[@]} -gt 0 ]; then
  echo "stress-tests: cases failed under load in ${failed[*]}"
  exit 1
fi
echo "stress-tests: every case passed $repeats times under load"
