#!/usr/bin/env bash
# A long run: the headless program steps through IMAGES images while keys
# are typed both during drawing (an `@N:` token stops every other image at a
# column that moves across the screen) and while it waits (a key it ignores
# now and then). Resident memory is sampled from /proc over the whole run.
# Fails when the run does not end with status 0, when the last caption is
# not the image the keys lead to, or when memory grows by more than
# RIPPLE_SOAK_GROWTH_KB (default 1024) after the first second.
#
#   bench/soak.sh [IMAGES] [RIPPLE]      default 20000 images, build/ripple
set -euo pipefail

images=${1:-20000}
ripple=${2:-build/ripple}
growth_limit_kb=${RIPPLE_SOAK_GROWTH_KB:-1024}
sample_seconds=1

# Two images per step: one stopped after column N, one drawn whole; every
# eighth image is followed by an x, which the program ignores.
script=""
for ((k = 0; k < images; k += 2)); do
  script+="A @$(((k * 37) % 640)):b "
  ((k + 1 < images)) && script+="A "
  ((k % 8 == 6)) && script+="x "
done
script+="<Esc>"
# One argument may hold at most 128 KiB.
if ((${#script} >= 131072)); then
  echo "soak: $images images need a key script of ${#script} bytes, more than one argument holds" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start=$(date +%s.%N)
"$ripple" --display=headless --keys="$script" </dev/null >"$work/out" 2>"$work/err" &
pid=$!

first_kb="" peak_kb=0 last_kb=0 samples=0
while kill -0 "$pid" 2>/dev/null; do
  sleep "$sample_seconds"
  rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null) || true
  [ -n "$rss" ] || continue
  samples=$((samples + 1))
  [ -n "$first_kb" ] || first_kb=$rss
  ((rss > peak_kb)) && peak_kb=$rss
  last_kb=$rss
  echo "$(($(date +%s) - ${start%.*})) $rss" >>"$work/rss"
done
status=0
wait "$pid" || status=$?
end=$(date +%s.%N)

# Image 0, then 1..16 over and over.
expected=$((images == 0 ? 0 : (images - 1) % 16 + 1))
shown=$(grep -ao 'Image No\. [0-9]* / 16' "$work/out" | tail -n 1 | awk '{print $3}')
duration=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
per_image=$(awk -v d="$duration" -v n="$images" 'BEGIN { printf "%.2f", d * 1000 / (n + 1) }')
echo "soak: $images images in ${duration} s ($per_image ms per image), status $status"
echo "soak: resident memory over $samples samples: start ${first_kb:-?} kB, peak $peak_kb kB, end $last_kb kB"

failed=0
if [ "$status" -ne 0 ]; then
  echo "soak: FAIL: exit status $status: $(head -c 500 "$work/err")" >&2
  failed=1
fi
if [ "$shown" != "$expected" ]; then
  echo "soak: FAIL: the last caption shows image ${shown:-none}, expected $expected" >&2
  failed=1
fi
if [ -n "$first_kb" ] && ((peak_kb - first_kb > growth_limit_kb)); then
  echo "soak: FAIL: memory grew by $((peak_kb - first_kb)) kB" >&2
  failed=1
fi
exit "$failed"
