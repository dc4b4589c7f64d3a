#!/usr/bin/env bash
# How long the program takes over a large redirected standard input: the
# first byte stops image 0 after column 0, and every other byte is one poll
# of the drain. Runs RUNS times (default 5) over the same random bytes and
# prints each time and the best; fails if a run does not end with status 0.
#
#   bench/redirected_input.sh [BYTES] [RIPPLE] [RUNS]   default 10000000, build/ripple
set -euo pipefail

bytes=${1:-10000000}
ripple=${2:-build/ripple}
runs=${3:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c "$bytes" /dev/urandom >"$work/input"

best=""
for ((run = 1; run <= runs; run++)); do
  start=$(date +%s%N)
  status=0
  "$ripple" --display=headless <"$work/input" >/dev/null 2>"$work/err" || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    echo "redirected input: status $status: $(head -c 500 "$work/err")" >&2
    exit 1
  fi
  ms=$(((end - start) / 1000000))
  echo "redirected input: $bytes bytes in $ms ms"
  if [ -z "$best" ] || ((ms < best)); then best=$ms; fi
done
echo "redirected input: best of $runs: $best ms for $bytes bytes"
