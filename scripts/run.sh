#!/bin/sh
# Builds the game and runs it on the built-in demo city: in a window when a
# display is present, otherwise headless (and says so). Extra arguments go to
# the game, e.g. scripts/run.sh --frames 600.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/generator.sh
cmake -S . -B build $(generator build) -DKESTRINE_TESTS=OFF -DKESTRINE_BENCH=OFF >/dev/null
cmake --build build --target kestrine -j"$(nproc)"
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec build/app/kestrine "$@"
fi
echo "No display found: running headless for 600 frames."
exec build/app/kestrine --headless --frames 600 "$@"
