#!/bin/sh
# The Windows program's window as a person uses it, under Wine on a virtual
# X server: ripple.exe --display=window --scale=1 opens, its title names the
# image, its picture is the reference image, A steps to the next one, and
# Esc ends the program with status 0. Run once without a window manager and
# once with openbox.
#
#   window_under_wine.sh RIPPLE_EXE WINDOW_SHOT_CHECK REFERENCE_DIR [openbox]
#
# WINEPREFIX names the Wine prefix to run in (tools/bootstrap windows-test
# makes a fresh one); Xvfb, xdotool, xprop and ImageMagick's import come
# with tools/bootstrap.
set -u
ripple=$1
check=$2
reference=$3
manager=${4:-}
wine=${RIPPLE_WINE:-/usr/lib/wine/wine64}

fail() {
  echo "FAIL${manager:+ (with $manager)}: $*"
  [ -s "$work/ripple.err" ] && sed 's/^/ripple stderr: /' "$work/ripple.err"
  exit 1
}
for tool in Xvfb xdotool import xprop "$wine" $manager; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "FAIL: $tool is not installed (tools/bootstrap installs it)"
    exit 1
  }
done
work=$(mktemp -d)
xvfb_pid=
manager_pid=
ripple_pid=
finish() {
  [ -n "$ripple_pid" ] && kill "$ripple_pid" 2>/dev/null
  [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
. "$(dirname "$0")/../../app/program/pictures.sh"
require_reference_pictures "$reference"

# The server picks a free display and tells its number on descriptor 3;
# -noreset keeps it up between its clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
while [ ! -s "$work/display" ]; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
if [ -n "$manager" ]; then
  "$manager" >"$work/manager.log" 2>&1 &
  manager_pid=$!
fi

# Standard input and output are the console (/dev/null counts as one), so
# the keys come from the window and the captions go onto the picture.
"$wine" "$ripple" --display=window --scale=1 </dev/null >/dev/null 2>"$work/ripple.err" &
ripple_pid=$!
# Wine names the window by its title only; its class is the program's file.
window=
tries=0
while [ -z "$window" ]; do
  window=$(xdotool search --onlyvisible --name '^ripple — image' 2>/dev/null | head -n 1)
  tries=$((tries + 1))
  [ $tries -gt 300 ] && fail "no window titled \"ripple — image ...\" appeared"
  kill -0 "$ripple_pid" 2>/dev/null || fail "ripple.exe ended before its window appeared"
  sleep 0.2
done

shot() {
  import -window "$window" "png:$work/shot.png" 2>/dev/null
}
# Waits until the window shows the whole reference image NN.
expect_image() {
  tries=0
  while :; do
    shot && "$check" match "$work/shot.png" "$reference/image-$1.png" >"$work/check.out" && break
    tries=$((tries + 1))
    [ $tries -gt 150 ] && fail "image $1 never shown: $(cat "$work/check.out")"
    sleep 0.2
  done
  echo "ok${manager:+ (with $manager)}: image $1 shown"
}
expect_title() {
  tries=0
  while :; do
    title=$(xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null)
    [ "$title" = "_NET_WM_NAME = \"$1\"" ] && break
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "the title is not \"$1\": $title"
    sleep 0.1
  done
  echo "ok${manager:+ (with $manager)}: the title reads $1"
}

expect_title "ripple — image 0/16 · A: next · PrtSc/F12: screenshot · Esc: quit"
expect_image 00
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --window "$window" a
expect_image 01
expect_title "ripple — image 1/16 · A: next · PrtSc/F12: screenshot · Esc: quit"
xdotool key --window "$window" Escape
tries=0
while kill -0 "$ripple_pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && fail "Esc did not end the program"
  sleep 0.1
done
wait "$ripple_pid"
status=$?
ripple_pid=
[ "$status" -eq 0 ] || fail "Esc ended the program with status $status, not 0"
echo "ok${manager:+ (with $manager)}: Esc ended the program with status 0"
