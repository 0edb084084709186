#!/bin/sh
# Fails when a tracked C++ file differs from what clang-format makes of it.
# Run `scripts/check-format.sh --fix` to reformat in place.
set -e
cd "$(dirname "$0")/.."
FILES=$(git ls-files '*.cpp' '*.h')
if [ "$1" = "--fix" ]; then
  echo "$FILES" | xargs clang-format -i
  exit 0
fi
bad=$(echo "$FILES" | xargs -P"$(nproc)" -n 16 clang-format --dry-run -Werror 2>&1 \
  | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Unformatted files (run scripts/check-format.sh --fix):"
  for f in $bad; do echo "  $f"; done
  exit 1
fi
