#!/bin/sh
# The window filling a laptop's 1366x768 screen, under a virtual X server
# with no window manager (a kiosk, a bare xinit) and then with openbox:
# --fullscreen fills the screen's height, centred and sharply scaled;
# Alt+Enter goes back to a window of whole-scale pixels and to fullscreen
# again, never off-centre; --scale=fit fills a window of any size and
# follows it when it is resized.
#
#   fit_end_to_end.sh RIPPLE WINDOW_SHOT_CHECK REFERENCE_DIR
set -u
ripple=$1
check=$2
reference=$3

helpers="$(dirname "$0")/../../app/program"
. "$helpers/checks.sh"
. "$helpers/xvfb.sh"
. "$helpers/pictures.sh"
. "$helpers/window_checks.sh"
require_tools xdotool import xwininfo
require_reference_pictures "$reference"
start_window_test

# open ARGS...: ripple with ARGS, its window in $window, focused.
open() {
  "$ripple" --display=window "$@" </dev/null >/dev/null 2>"$work/ripple.err" &
  ripple_pid=$!
  # This process's own window: the server may not have taken away the
  # one of the program before yet.
  find_window "$setting: $*" --all --pid "$ripple_pid" --class '^ripple$'
  focus_window "$window" || stop "$setting: $*: cannot focus the window"
}

# expect MODE WHAT OF: until a screenshot of OF (the root window, or the
# program's) passes window_shot_check MODE against image 0.
expect() {
  expect_shot "$1" 00 "$setting: $2" "$3"
}

close() {
  # To the focused window through the keyboard: sent to the window itself,
  # the key would never be let go once the window is gone, and repeat into
  # the next one.
  xdotool key Escape
  wait_for_end 10 "$setting: Esc"
  [ "$status" -eq 0 ] || stop "$setting: status $status after Esc"
  [ -s "$work/ripple.err" ] && stop "$setting: unexpected output on standard error"
  tries=0
  while xdotool search --class '^ripple$' >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && stop "$setting: the window stays after the program ended"
    sleep 0.1
  done
}

for setting in "no window manager" openbox; do
  start_xvfb 1366x768 || exit 1
  if [ "$setting" = openbox ]; then
    start_window_manager || exit 1
  fi

  open --fullscreen
  expect fit "fullscreen fills the screen's height, centred" root
  geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$geometry" = 1366x768 ] || stop "$setting: the fullscreen window is $geometry, not 1366x768"
  xdotool key --window "$window" alt+Return
  expect match "Alt+Enter: a window of whole-scale pixels" "$window"
  geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$geometry" = 640x480 ] || stop "$setting: the window is $geometry after Alt+Enter, not 640x480"
  xdotool key --window "$window" alt+Return
  expect fit "Alt+Enter again: fullscreen, centred" root
  close

  open --scale=fit
  expect fit "--scale=fit fills its window" "$window"
  xdotool windowsize "$window" 1000 600
  expect fit "--scale=fit follows the window to 1000x600" "$window"
  geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$geometry" = 1000x600 ] || stop "$setting: the window is $geometry, not 1000x600"
  close

  stop_xvfb
done

[ "$failures" -eq 0 ]
