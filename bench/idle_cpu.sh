#!/bin/sh
# The processor time ripple spends waiting for a key, over 5 s, in the
# window (under a virtual X server) and headless (standard input a pipe
# that stays open with no data). Prints one line per display and fails
# when either costs 1% of one core or more.
#   bench/idle_cpu.sh [path/to/ripple]
set -eu
ripple=$(realpath "${1:-build/ripple}")
seconds=5
ticks=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks (fields 14 and 15; the name
# in field 2 is cut off first, as it could hold spaces).
cpu_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# Waits for the first image, then measures; prints the share of one core.
measure() {
  sleep 2
  before=$(cpu_ticks "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  awk -v t="$((after - before))" -v hz="$ticks" -v s="$seconds" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

status=0
report() {
  printf '%-9s %6s %% of one core while waiting %s s\n' "$1" "$2" "$seconds"
  awk -v p="$2" 'BEGIN { exit !(p < 1.0) }' || status=1
}

# Headless: sleep holds the pipe open and writes nothing.
sleep $((seconds + 4)) | "$ripple" --display=headless >/dev/null &
pid=$!
share=$(measure "$pid")
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
report headless "$share"

if command -v xvfb-run >/dev/null 2>&1; then
  pidfile=$(mktemp)
  xvfb-run -a sh -c '"$1" --display=window >/dev/null & echo $! > "$2"; wait' sh "$ripple" "$pidfile" &
  xvfb=$!
  pid=""
  for _ in $(seq 100); do
    pid=$(cat "$pidfile")
    [ -n "$pid" ] && break
    sleep 0.1
  done
  share=$(measure "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$pidfile"
  report window "$share"
else
  echo "window    skipped: xvfb-run is missing"
fi
exit "$status"
