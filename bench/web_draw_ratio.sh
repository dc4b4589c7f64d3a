#!/bin/sh
# DrawFrame under node against DrawFrame natively, both on one core, one
# process of each in turn: the web build's loop bench (the columns held, as
# BM_DrawFrame holds them, the fastest of five rounds of 160 images) and
# BM_DrawFrame (the fastest of three repetitions). Min and median of each,
# and of node / native.
#   sh bench/web_draw_ratio.sh BUILD_WEB_BENCH_JS RIPPLE_BENCH [PAIRS]
set -eu
web_bench=$1
native_bench=$2
pairs=${3:-9}
for _ in $(seq "$pairs"); do
  node_us=$(taskset -c 0 node --no-experimental-fetch "$web_bench" |
    awk '/columns held/ { print $2 }')
  native_us=$(taskset -c 0 "$native_bench" --benchmark_filter='^BM_DrawFrame$' \
    --benchmark_repetitions=3 2>/dev/null |
    awk '$1 == "BM_DrawFrame_min" { f = ($3 == "ns") ? 0.001 : ($3 == "ms") ? 1000 : 1; print $2 * f }')
  echo "$node_us $native_us"
done | awk '
  { n[NR] = $1; c[NR] = $2; r[NR] = $1 / $2 }
  function median(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((k + 1) / 2)]
  }
  function minimum(a, k,   i, m) { m = a[1]; for (i = 2; i <= k; i++) if (a[i] < m) m = a[i]; return m }
  END {
    printf "DrawFrame under node %.0f us min, %.0f us median; native %.0f us min, %.0f us median;" \
      " node/native min %.2f, median %.2f (%d pairs)\n", minimum(n, NR), median(n, NR),
      minimum(c, NR), median(c, NR), minimum(r, NR), median(r, NR), NR
  }'
