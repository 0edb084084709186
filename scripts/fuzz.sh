#!/bin/sh
# Runs each fuzz target of a fuzz build briefly.
#   scripts/fuzz.sh BUILD_DIR SECONDS
# SECONDS is the total, split evenly across the targets. The voxel reader is
# seeded from the demo assets and the reference assets in the tests, the
# sound reader from the game's sound project and a few of its sounds.
set -e
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh BUILD_DIR SECONDS" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
BUILD="$1"
TOTAL="$2"
TARGETS="voxel_asset_fuzz sound_file_fuzz"
COUNT=0
for t in $TARGETS; do COUNT=$((COUNT + 1)); done
EACH=$((TOTAL / COUNT))
[ "$EACH" -lt 1 ] && EACH=1

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

for t in $TARGETS; do
  bin="$(find "$BUILD" -type f -name "$t" -perm -u+x | head -n 1)"
  if [ -z "$bin" ]; then
    echo "fuzz: $t not built in $BUILD" >&2
    exit 1
  fi
  corpus="$WORK/$t"
  mkdir -p "$corpus"
  case "$t" in
    voxel_asset_fuzz)
      # fuzz/seeds: a small asset whose mesh is over the budget.
      for dir in content/Voxels tests/voxels/fixtures fuzz/seeds ../shared/fixtures/voxels; do
        [ -d "$dir" ] && find "$dir" -name '*.bytes' -exec cp {} "$corpus/" \;
      done
      ;;
    sound_file_fuzz)
      # The first byte picks the reader: even for the project, odd for a WAV.
      { printf '\000'; cat content/Sounds/SoundProject.json; } >"$corpus/project"
      for wav in UiClick Footstep; do
        [ -f "content/Sounds/$wav.wav" ] && { printf '\001'; cat "content/Sounds/$wav.wav"; } >"$corpus/$wav"
      done
      ;;
  esac
  echo "fuzz: $t for ${EACH}s"
  status=0
  "$bin" "$corpus" -max_total_time="$EACH" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$WORK/$t-" >"$WORK/$t.log" 2>&1 || status=$?
  tail -n 8 "$WORK/$t.log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $t failed; the input that broke it:" >&2
    for f in "$WORK/$t-"*; do [ -f "$f" ] && od -A d -t x1 "$f" | head -n 20 >&2; done
    exit "$status"
  fi
done
