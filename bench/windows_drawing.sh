#!/bin/sh
# The drawing of the Windows build under Wine against the Linux build on
# the same machine: each program draws a short and a long run of images
# with the headless display, and the difference of the two is the time of
# the images in between, without the start of either program (Wine's own
# start is most of a short run). The two programs take turns, pair by pair;
# the minimum and the median of Wine's time over Linux's are printed.
#
#   bench/windows_drawing.sh LINUX_RIPPLE WINDOWS_RIPPLE_EXE [PAIRS]
#
# Both programs should compress with the same library (the headless build
# and the Windows build both use libdeflate); nothing is recorded here.
set -eu
linux=$1
windows=$2
pairs=${3:-9}
wine=${RIPPLE_WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all
short='A*16 <Esc>'
long='A*1616 <Esc>'
images=1600

seconds() {
  start=$(date +%s%N)
  "$@" </dev/null >/dev/null
  echo $(($(date +%s%N) - start))
}
# The time of the images between the short and the long run, in ns.
drawing() {
  long_ns=$(seconds "$@" --display=headless --keys="$long")
  short_ns=$(seconds "$@" --display=headless --keys="$short")
  echo $((long_ns - short_ns))
}

for _ in $(seq "$pairs"); do
  native=$(drawing "$linux")
  emulated=$(drawing "$wine" "$windows")
  echo "$native $emulated"
done | awk -v images="$images" '
  { n[NR] = $1; w[NR] = $2; r[NR] = $2 / $1 }
  function median(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((k + 1) / 2)]
  }
  function minimum(a, k,   i, m) { m = a[1]; for (i = 2; i <= k; i++) if (a[i] < m) m = a[i]; return m }
  END {
    printf "drawing under Wine: Linux %.1f us an image min, %.1f median; Wine %.1f us min, %.1f median;" \
      " Wine/Linux min %.2f, median %.2f (%d pairs)\n",
      minimum(n, NR) / images / 1000, median(n, NR) / images / 1000,
      minimum(w, NR) / images / 1000, median(w, NR) / images / 1000,
      minimum(r, NR), median(r, NR), NR
  }'
