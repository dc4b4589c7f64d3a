#!/bin/sh
# The terminal keeping up with a held A: ripple --display=terminal in a
# COLUMNSxROWS tmux pane (default 200x60) that takes 24-bit colour, the
# program and the tmux server that reads its pictures on the same two cores
# (taskset -c 0,1, or CORES), with A typed 30 times a second for a few seconds through a tmux
# control-mode client. The program's RIPPLE_TERMINAL_TRACE says when the
# last byte of each picture reached the terminal; a complete image is one
# whose final picture shows all 640 columns of the field. For each run:
# complete images a second, and from each key to the complete picture of
# the image it started, the minimum and the median; then the minimum and
# the median of those over the runs.
#
#   bench/terminal_rate.sh RIPPLE KEY_PACER
#     RUNS=N runs (default 5), KEYS=N keys a run (default 150), RATE=N keys a
#     second (default 30), SIZE=COLUMNSxROWS the pane (default 200x60),
#     GOAL=N the complete images a second it is to keep up (default 25),
#     CORES=LIST the two cores (default 0,1; another pair where others use those)
#
# Exits 77 (skipped) when tmux or taskset is missing.
set -u
ripple=$1
pacer=$2
runs=${RUNS:-5}
keys=${KEYS:-150}
rate=${RATE:-30}
pane=${SIZE:-200x60}
goal=${GOAL:-25}
cores=${CORES:-0,1}
columns=${pane%x*}
rows=${pane#*x}

for tool in tmux taskset; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
socket="ripple-terminal-rate-$$"
unset TMUX
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT

wait_for_line() {  # FILE PATTERN
  tries=0
  until grep -qE "$2" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt 300 ] && return 1
    sleep 0.05
  done
}

for run in $(seq "$runs"); do
  trace="$work/trace.$run"
  # The server is started by this first command, and keeps its cores.
  taskset -c "$cores" tmux -L "$socket" -f /dev/null new-session -d -s rate -x "$columns" -y "$rows" \
    "env COLORTERM=truecolor RIPPLE_TERMINAL_TRACE='$trace' taskset -c '$cores' '$ripple' --display=terminal; sleep 600" ||
    { echo "tmux did not start"; exit 1; }
  wait_for_line "$trace" '^shown 0 639 final' || { echo "image 0 never shown"; exit 1; }
  sleep 0.5
  "$pacer" "$rate" "$keys" rate a "$work/keys.$run" | tm -C attach -t rate -f no-output >/dev/null
  sleep 1
  size=$(tm display-message -p -t rate '#{pane_width}x#{pane_height}')
  tm send-keys -t rate Escape
  sleep 0.3
  tm kill-server 2>/dev/null
  [ "$size" = "${columns}x$rows" ] || { echo "the pane was $size, not ${columns}x$rows"; exit 1; }
  # Keys first (k), then the trace: the key that started an image is the
  # last one sent before its first column.
  awk -v rate="$rate" '
    FNR == NR { key[++keys] = $1; next }
    $1 == "start" { start[$2] = $3 }
    $1 == "shown" && $4 == "final" && $3 == 639 && $2 > 0 { done[$2] = $6 }
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      n = 0
      for (image in done) {
        k = 0
        for (i = 1; i <= keys; i++) if (key[i] <= start[image]) k = i
        if (k == 0) continue
        latency[++n] = (done[image] - key[k]) / 1000
      }
      seconds = (key[keys] - key[1]) / 1e6 + 1 / rate
      printf "%.1f %.1f %.1f %d\n", n / seconds, n ? median(latency, n) : 0, n ? latency[1] : 0, n
    }' "$work/keys.$run" "$trace" >>"$work/results"
done

awk -v pane="$pane" -v cores="$cores" -v goal="$goal" -v runs="$runs" -v keys="$keys" -v rate="$rate" '
  { r[NR] = $1; m[NR] = $2; f[NR] = $3 }
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((n + 1) / 2)]
  }
  function minimum(a, n,   i, x) { x = a[1]; for (i = 2; i <= n; i++) if (a[i] < x) x = a[i]; return x }
  END {
    for (i = 1; i <= NR; i++) printf "  run %d: %.1f complete images/s, key to complete picture %.1f ms median, %.1f ms fastest\n", i, r[i], m[i], f[i]
    printf "terminal, %s truecolour tmux pane, the program and tmux on 2 cores (%s), A at %d/s (%d keys, %d runs): " \
      "%.1f min, %.1f median complete images/s (goal at least %d); key to complete picture: " \
      "median of the runs %.1f ms min, %.1f ms median (goal at most 40)\n",
      pane, cores, rate, keys, runs, minimum(r, NR), median(r, NR), goal, minimum(m, NR), median(m, NR)
  }' "$work/results"
