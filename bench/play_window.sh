#!/bin/sh
# The window playing by itself: ripple --display=window --scale=1
# --play=RATE (default 60) on an Xvfb screen with Mesa's software renderer,
# on two cores (taskset -c 0,1), for SECONDS (default 10), then Esc. Prints
# the processor time it took as a share of one core (user + system over
# the time it ran; the goal is at most 25 %), and, from runs that
# records its pictures into a folder in memory, the images a second it
# showed (the player types A only while the program waits, so every image
# shown is whole).
#
#   bench/play_window.sh RIPPLE
#     RUNS=N runs of each (default 3)
#
# Exits 77 (skipped) when Xvfb, xdotool or taskset is missing.
set -u
ripple=$1
runs=${RUNS:-3}
rate=${RATE:-60}
seconds=${SECONDS_PLAYED:-10}
for tool in Xvfb xdotool taskset /usr/bin/time; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
display=:$((190 + $$ % 100))
Xvfb "$display" -screen 0 1366x768x24 -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1
sleep 1

# play OPTIONS...: one run, ended by SIGTERM; the processor seconds and the wall seconds in
# $work/time.
play() {
  taskset -c 0,1 /usr/bin/time -f '%U %S %e' -o "$work/time" \
    "$ripple" --display=window --scale=1 --play="$rate" "$@" </dev/null >/dev/null 2>"$work/err" &
  program=$!
  window=$(timeout 20 xdotool search --sync --class '^ripple$' | head -n 1)
  sleep "$seconds"
  # Ended by SIGTERM, which the program answers at its next look at the
  # keyboard as cleanly as Esc; an Esc could be taken for a key that stops
  # the image being drawn.
  kill -TERM $(cat "/proc/$program/task/$program/children") 2>/dev/null
  wait $program
  status=$?
  [ $status -eq 0 ] || [ $status -eq 143 ] || echo "ripple: status $status"
  [ -s "$work/err" ] && sed 's/^/ripple: /' "$work/err"
}

for k in $(seq "$runs"); do
  play
  # time says first that the program ended by a signal.
  tail -n 1 "$work/time" | awk '{ printf "cpu: %.1f %% of one core over %.1f s\n", ($1 + $2) * 100 / $3, $3 }'
done
for k in $(seq "$runs"); do
  rm -rf "$work/pictures" && mkdir "$work/pictures"
  play --record="$work/pictures"
  pictures=$(find "$work/pictures" -name '*.png' | wc -l)
  tail -n 1 "$work/time" | awk -v pictures="$pictures" \
    '{ printf "rate: %.1f images a second (%d pictures over the %.1f s it ran, start and end included)\n", pictures / $3, pictures, $3 }'
done
