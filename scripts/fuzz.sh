#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang's libFuzzer, ASan and UBSan
# into build-fuzz/ and runs each one from its seeds with its dictionary.
#
# usage: fuzz.sh [libFuzzer options]
#   Without options each target makes a short, fixed number of runs (the CI
#   check). With options, such as -max_total_time=600, each target runs with
#   those instead.
# The inputs a run adds to the corpus stay in build-fuzz/corpus/<target>/ for
# the next run; an input that breaks a target is saved as
# build-fuzz/findings/<target>-crash-... and the script fails.
# Without clang the targets are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# Runs per target for the CI check: a few seconds each.
declare -A ci_runs=([settings]=10000 [update_lists]=60000 [package]=40000 [flasher]=20000)
# The flasher takes packages, so it starts from the package reader's seeds
# and dictionary.
declare -A inputs_of=([flasher]=package)

mkdir -p build-fuzz/findings
for target in settings update_lists package flasher; do
  inputs="${inputs_of[$target]:-$target}"
  options=("$@")
  if [ ${#options[@]} -eq 0 ]; then
    options=(-runs="${ci_runs[$target]}")
  fi
  mkdir -p "build-fuzz/corpus/$target"
  echo "fuzz: $target ${options[*]}"
  start=$SECONDS
  if ! "build-fuzz/tests/fuzz/fuzz_$target" \
      -dict="tests/fuzz/$inputs/$inputs.dict" \
      -timeout=10 \
      -artifact_prefix="build-fuzz/findings/$target-" \
      -print_final_stats=1 \
      "${options[@]}" \
      "build-fuzz/corpus/$target" "tests/fuzz/$inputs/seeds" >"build-fuzz/$target.log" 2>&1; then
    tail -n 60 "build-fuzz/$target.log"
    echo "fuzz: $target failed; the input is in build-fuzz/findings/" >&2
    exit 1
  fi
  echo "fuzz: $target passed: $(grep -o 'Done [0-9]* runs' "build-fuzz/$target.log") in $((SECONDS - start)) s"
done
