#!/usr/bin/env bash
# Installs what is missing (scripts/deps.sh test: what the program needs and
# what only the tests use, PipeWire among them), then builds (warnings are
# errors) and passes every check:
#   0. the C++ sources as .clang-format writes them, within .editorconfig's
#      120 columns,
#   1. the normal build (build/) and its tests,
#   2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan/, without the benchmarks),
#   3. a short run of each fuzz target (build-fuzz/, scripts/fuzz.sh).
# Each step prints how long it took, to keep an eye on CI's time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
source scripts/test-trees.sh

step() {
  local start=$SECONDS
  "$@"
  echo "test.sh: '$*' took $((SECONDS - start)) s"
}

formatting() {
  local sources
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
  clang-format --dry-run --Werror "${sources[@]}" || return 1
  # clang-format leaves what it cannot break (an include, a long literal).
  ! awk 'length > 120 { print FILENAME ":" FNR ": longer than 120 columns"; found = 1 } END { exit !found }' \
    "${sources[@]}"
}

step formatting
step normal_tree
step sanitized_tree
step bash scripts/fuzz.sh
