#!/bin/sh
# Runs clang-tidy (the checks in .clang-tidy) over the game and host sources
# of a configured build, in parallel; fails on any finding.
# Usage: scripts/check-tidy.sh [build-dir] (default: build).
set -e
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
TIDY="$(command -v clang-tidy-14 || command -v clang-tidy)"
RUNNER="$(command -v run-clang-tidy-14 || command -v run-clang-tidy)"
if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "No $BUILD/compile_commands.json: configure the build first." >&2
  exit 1
fi
# Tests and benchmarks are left out: gtest's macros make them slow and noisy.
SOURCES='/(host|core|characters|vehicles|voxels|quests|ui|story|services|app|tools)/[^ ]*\.cpp$'
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if "$RUNNER" -clang-tidy-binary "$TIDY" -p "$BUILD" -j "$(nproc)" -quiet "$(pwd)$SOURCES" >"$log" 2>&1 \
  && ! grep -q ': error: \|: warning: ' "$log"; then
  exit 0
fi
grep -v ' warnings\? generated\.$\|^Suppressed \|^Use -header-filter\|treated as errors$' "$log" >&2
echo "clang-tidy found problems (see above)." >&2
exit 1
