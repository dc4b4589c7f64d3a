#!/bin/sh
# The same key script recorded again and again by the same program gives
# the same files, byte for byte: each run is a process of its own, at
# addresses of its own, as a person running it twice has it.
#
#   reproducible_recording_test.sh RIPPLE
set -u
ripple=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

script='A*300 @100:x A @639:x A*40 <Esc>'
runs=6
for run in $(seq "$runs"); do
  mkdir "$work/run-$run"
  "$ripple" --display=headless --keys="$script" --record="$work/run-$run" </dev/null >/dev/null \
    2>"$work/err" || fail "run $run: $(cat "$work/err")"
  [ "$run" -eq 1 ] && continue
  diff -r "$work/run-1" "$work/run-$run" >"$work/diff" ||
    fail "run $run differs from run 1: $(head -n 3 "$work/diff")"
  rm -rf "$work/run-$run"
done
[ "$(ls "$work/run-1" | wc -l)" -eq 343 ] || fail "not the 343 pictures: $(ls "$work/run-1" | wc -l)"
ok "$runs recordings of one script are the same files"
[ "$failures" -eq 0 ]
