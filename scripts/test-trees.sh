# The two test trees, shared by test.sh and stress-tests.sh (sourced, not run):
# build/ with warnings as errors, and build-asan/ with ASan and UBSan and
# without the benchmarks. The test functions pass their arguments to ctest.

build_normal() {
  # Tests on, whatever scripts/run.sh left in build/.
  bash scripts/build.sh -DLUMIVANE_TESTS=ON -DLUMIVANE_WERROR=ON
}

build_sanitized() {
  LUMIVANE_BUILD_DIR=build-asan bash scripts/build.sh -DLUMIVANE_SANITIZE=ON -DLUMIVANE_BENCHMARKS=OFF \
    -DLUMIVANE_WERROR=ON
}

test_normal() {
  (cd build && ctest --output-on-failure -j"$(nproc)" "$@")
}

test_sanitized() {
  # A report from UBSan names where it happened.
  (cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)" "$@")
}

normal_tree() {
  build_normal
  test_normal "$@"
}

sanitized_tree() {
  build_sanitized
  test_sanitized "$@"
}
