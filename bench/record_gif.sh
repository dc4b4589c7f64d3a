#!/usr/bin/env bash
# How long a recording of the 17 images of one cycle takes as one animated
# GIF, against the same run recording numbered PNG files: the two runs take
# turns RUNS times (default 7), and the lines at the end give the minimum
# and the median of each, and of their ratio taken pair by pair (goal: the
# GIF at most twice the PNG files, by the median). Fails if a run does not
# end with status 0.
#
#   bench/record_gif.sh [RIPPLE] [RUNS]   default build/ripple, 7
set -euo pipefail

ripple=${1:-build/ripple}
runs=${2:-7}
keys='A*16'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run TARGET: one recording, its wall time in microseconds on standard output.
run() {
  local start end status=0
  start=$(date +%s%N)
  "$ripple" --display=headless --keys="$keys" --record="$1" </dev/null >/dev/null \
    2>"$work/err" || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    echo "record_gif: $1: status $status: $(cat "$work/err")" >&2
    exit 1
  fi
  echo $(((end - start) / 1000))
}

summary() {  # TIMES...: "min X ms, median Y ms"
  printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END {
    printf "%.1f %.1f\n", t[1] / 1000, t[int((NR + 1) / 2)] / 1000 }'
}

mkdir "$work/pngs"
run "$work/pngs" >/dev/null  # warm-up: the libraries and the file cache
pngs=()
gifs=()
for ((k = 1; k <= runs; k++)); do
  rm -f "$work/pngs"/*.png "$work/run.gif"
  pngs+=("$(run "$work/pngs")")
  gifs+=("$(run "$work/run.gif")")
done
read -r png_min png_median <<<"$(summary "${pngs[@]}")"
read -r gif_min gif_median <<<"$(summary "${gifs[@]}")"
echo "--record=DIR, 18 PNG files:    min $png_min ms, median $png_median ms over $runs runs" \
  "($(du -sk "$work/pngs" | cut -f1) KiB)"
echo "--record=FILE.gif, 18 frames:  min $gif_min ms, median $gif_median ms over $runs runs" \
  "($(($(stat -c %s "$work/run.gif") / 1024)) KiB)"
for ((k = 0; k < runs; k++)); do
  echo "${gifs[k]} ${pngs[k]}" | awk '{ printf "%.4f\n", $1 / $2 }'
done | sort -n | awk '{ r[NR] = $1 } END {
  printf "GIF / PNG files, pair by pair: min %.2f, median %.2f (goal: at most 2 by the median)\n",
    r[1], r[int((NR + 1) / 2)] }'
