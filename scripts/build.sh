#!/usr/bin/env bash
# Configures and builds into build/, which leaves the runnable program folder
# in build/program/. Extra arguments go to the CMake configure step.
# LUMIVANE_BUILD_DIR names another build folder (scripts/test.sh builds the
# sanitizer tree in build-asan/ this way).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LUMIVANE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j"$(nproc)"
