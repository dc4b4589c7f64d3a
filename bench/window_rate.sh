#!/bin/sh
# The window under a held A: ripple --display=window on an Xvfb screen of
# 3840x2160 with Mesa's software renderer, on two cores (taskset -c 0,1),
# with A typed RATE times a second (default 30) for KEYS keys (default 150),
# then Esc; in turn with each window run, the headless display's run of the
# same number of keys. For each of the given window options and each way of
# showing the window's pixels (shm: SDL's window surface, which the X
# server reads from shared memory, as the window has it; opengl: SDL's
# texture on OpenGL, SDL_FRAMEBUFFER_ACCELERATION=opengl), prints each
# run's processor time a key (user + system, start-up included), the title
# the run ends with (whose image number is KEYS modulo 16 when every key
# made a complete image: a key typed while an image is drawn stops it and
# makes none), and the window / headless ratio of the pair; then the
# minimum and median of the time and of the ratio.
#
#   bench/window_rate.sh RIPPLE [OPTIONS ...]   default options: --scale=1
#     RUNS=N pairs of each (default 3); WAYS="shm opengl" (the default)
#
# Exits 77 (skipped) when Xvfb, xdotool, xprop or taskset is missing.
set -u
ripple=$1
shift
[ $# -gt 0 ] || set -- --scale=1
# Each a single word, such as --scale=3 or --fullscreen.
all_options=$*
runs=${RUNS:-3}
keys=${KEYS:-150}
rate=${RATE:-30}
ways=${WAYS:-shm opengl}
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
expected=$((keys % 16))

# cpu COMMAND...: the processor time COMMAND took (user + system, its
# children's included) in ms, from bash's times, which counts to the
# millisecond where GNU time counts to ten, a quarter of the headless run.
cpu() {
  bash -c '"$@" >/dev/null 2>"$0"; times' "$work/err" "$@" | awk 'NR == 2 {
    ms = 0
    for (k = 1; k <= 2; ++k) { split($k, part, /[ms]/); ms += part[1] * 60000 + part[2] * 1000 }
    printf "%.0f\n", ms }'
}

# window WAY OPTIONS...: "MS_A_KEY IMAGE TITLE" of one run.
window() {
  way=$1
  shift
  acceleration=0
  [ "$way" = shm ] || acceleration=$way
  SDL_FRAMEBUFFER_ACCELERATION=$acceleration cpu taskset -c 0,1 "$ripple" --display=window "$@" \
    >"$work/time" &
  program=$!
  id=$(timeout 20 xdotool search --sync --onlyvisible --class '^ripple$' | head -n 1)
  xdotool windowfocus --sync "$id" 2>/dev/null
  sleep 0.5
  xdotool key --delay "$delay_ms" $(for _ in $(seq "$keys"); do printf 'a '; done)
  sleep 0.3
  title=$(xprop -id "$id" WM_NAME 2>/dev/null | sed 's/^[^=]*= //')
  xdotool key Escape
  wait $program
  image=$(printf '%s\n' "$title" | sed -n 's/.*image \([0-9]*\)\/16.*/\1/p')
  awk -v image="${image:-?}" -v title="$title" -v keys="$keys" \
    '{ printf "%.3f %s %s\n", $1 / keys, image, title }' "$work/time"
}

headless() {
  cpu taskset -c 0,1 "$ripple" --display=headless --keys="A*$((keys - 1))" |
    awk -v keys="$keys" '{ printf "%.3f\n", $1 / keys }'
}

# summary FILE COLUMN: "MIN / MEDIAN" of a column of numbers.
summary() {
  cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3g / %.3g", v[1], m }'
}

# Round by round, each way and option once a round (a headless run, then
# the window's), so that a slower minute of a shared machine falls on all.
for k in $(seq "$runs"); do
  n=0
  for options in $all_options; do
    for way in $ways; do
      n=$((n + 1))
      alone=$(headless)
      set -- $(window "$way" $options)
      shown=$1
      image=$2
      shift 2
      title=$*
      ratio=$(awk -v a="$shown" -v b="$alone" 'BEGIN { printf "%.2f", a / b }')
      echo "$way $options: $shown ms a key (headless $alone ms, $ratio times), $title"
      echo "$shown $alone $ratio $image" >>"$work/pairs.$n"
    done
  done
done
n=0
for options in $all_options; do
  for way in $ways; do
    n=$((n + 1))
    lost=$(awk -v want="$expected" '$4 != want' "$work/pairs.$n" | wc -l)
    echo "$way $options, min / median: $(summary "$work/pairs.$n" 1) ms a key," \
      "headless $(summary "$work/pairs.$n" 2) ms, window / headless $(summary "$work/pairs.$n" 3);" \
      "$lost of $runs runs lost keys"
  done
done
