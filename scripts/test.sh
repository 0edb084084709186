#!/bin/sh
# Checks formatting and clang-tidy's findings, builds everything with
# warnings as errors and runs the tests twice: a plain optimised build, then
# one under AddressSanitizer and UndefinedBehaviorSanitizer. Then a short run
# of each fuzz target.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
JOBS="$(nproc)"
scripts/check-format.sh
. scripts/generator.sh

cmake -S . -B build $(generator build) -DKESTRINE_TESTS=ON -DKESTRINE_BENCH=ON -DKESTRINE_WERROR=ON >/dev/null
scripts/check-graph.py build
scripts/check-tidy.sh build
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS" --timeout 300
# The window test skips without a display: give it a virtual one.
if [ -z "$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a ctest --test-dir build --output-on-failure -R '^WindowTest\.' --timeout 300
fi

cmake -S . -B build-asan $(generator build-asan) -DKESTRINE_SANITIZE=ON -DKESTRINE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DKESTRINE_WERROR=ON >/dev/null
cmake --build build-asan -j"$JOBS"
# The leak checker's own record of dynamic TLS guesses a block's extent from
# an old glibc's header; on this glibc a block at 16 bytes past a page (Mesa's,
# now and then) makes it scan a wild range and crash. glibc keeps those blocks
# on the checked heap, reachable from the thread, so nothing goes unchecked.
# Leaks inside system libraries (not the game's) are suppressed by name.
# Run a sanitizer test binary by hand with the same options.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
ctest --test-dir build-asan --output-on-failure -j"$JOBS" --timeout 600
# Under a virtual display the windowed run also leaks a few hundred bytes in
# display libraries that are unloaded before the report, so no suppression can
# name them: this one run checks memory errors, not leaks.
if [ -z "$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then
  ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0 \
    xvfb-run -a ctest --test-dir build-asan --output-on-failure -R '^WindowTest\.' --timeout 600
fi
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

if [ -f fuzz/CMakeLists.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz $(generator build-fuzz) -DKESTRINE_FUZZ=ON -DKESTRINE_TESTS=OFF -DKESTRINE_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$JOBS" --target fuzz_targets
  scripts/fuzz.sh build-fuzz 60
fi
echo "All tests passed."
