#!/bin/sh
# The window under a held A: ripple --display=window on an Xvfb screen
# with Mesa's software renderer, on two cores (taskset -c 0,1), with A
# typed RATE times a second (default 30) for KEYS keys (default 150), then
# Esc. Prints the processor time the program took (user + system) a key
# and the title it ends with (whose image number is KEYS modulo 16 when
# every key began an image), for each of the window's ways of showing the
# picture, SDL's OpenGL renderer and its software one (SDL_RENDER_DRIVER),
# at each of the given window options; and, in the same run, the headless
# display's processor time a key for the same number of keys.
#
#   bench/window_rate.sh RIPPLE [OPTIONS ...]   default options: --scale=1
#     RUNS=N runs of each (default 3)
#
# Exits 77 (skipped) when Xvfb, xdotool, xprop or taskset is missing.
set -u
ripple=$1
shift
[ $# -gt 0 ] || set -- --scale=1
runs=${RUNS:-3}
keys=${KEYS:-150}
rate=${RATE:-30}
for tool in Xvfb xdotool xprop taskset; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
work=$(mktemp -d)
# The server picks a free display and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || { echo "Xvfb did not start"; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")" LIBGL_ALWAYS_SOFTWARE=1
delay_ms=$((1000 / rate))

# run DRIVER OPTIONS...: "CPU_SECONDS IMAGES" of one run.
run() {
  driver=$1
  shift
  SDL_RENDER_DRIVER=$driver taskset -c 0,1 /usr/bin/time -f '%U %S' -o "$work/time" \
    "$ripple" --display=window "$@" >/dev/null 2>"$work/err" &
  program=$!
  window=$(timeout 20 xdotool search --sync --class '^ripple$' | head -n 1)
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.5
  xdotool key --delay "$delay_ms" $(for _ in $(seq "$keys"); do printf 'a '; done)
  sleep 0.3
  title=$(xprop -id "$window" WM_NAME 2>/dev/null | sed 's/^[^=]*= //')
  xdotool key Escape
  wait $program
  awk -v title="$title" -v keys="$keys" '{ printf "%.2f ms a key, %s\n", ($1 + $2) * 1000 / keys, title }' "$work/time"
}

headless() {
  taskset -c 0,1 /usr/bin/time -f '%U %S' -o "$work/time" \
    "$ripple" --display=headless --keys="A*$((keys - 1))" >/dev/null 2>&1
  awk -v keys="$keys" '{ printf "%.3f ms a key\n", ($1 + $2) * 1000 / keys }' "$work/time"
}

for k in $(seq "$runs"); do
  echo "headless: $(headless)"
done
for options in "$@"; do
  for driver in opengl software; do
    for k in $(seq "$runs"); do
      echo "$driver $options: $(run "$driver" $options)"
    done
  done
done
