#!/bin/sh
# The player in the window as a person uses it: under a virtual X server,
# with a window manager and without one, ripple --display=window --play
# advances the image number in the title by itself; Space pauses it (the
# number stays) and plays again; Esc ends with status 0.
#
#   window_play_end_to_end.sh RIPPLE
set -u
ripple=$1

helpers="$(dirname "$0")/../../app/program"
. "$helpers/checks.sh"
. "$helpers/xvfb.sh"
. "$helpers/window_checks.sh"
require_tools xdotool xprop timeout
start_window_test
failure_context() {
  [ -s "$work/ripple.err" ] && sed 's/^/ripple stderr: /' "$work/ripple.err"
  # What the server holds, to tell a window never shown from one not found.
  if [ -n "$ripple_pid" ]; then
    echo "ripple: $(ps -o stat= -p "$ripple_pid" 2>/dev/null || echo ended)"
  fi
  xwininfo -root -tree 2>/dev/null | grep -i -e ripple -e openbox | sed 's/^/window: /'
  [ -s "$xvfb_dir/openbox.log" ] && sed 's/^/openbox: /' "$xvfb_dir/openbox.log"
}

start_xvfb 1366x768 || exit 1

# title: the window's name as the window manager reads it.
title() {
  LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
# image_number: the image number in the title, or nothing.
image_number() {
  title | sed -n 's|^ripple — image \([0-9]*\)/16.*|\1|p'
}
# expect_title_part TEXT WHAT: until the title holds TEXT.
expect_title_part() {
  tries=0
  until title | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && stop "$2: the title \"$(title)\" does not show \"$1\""
    sleep 0.1
  done
}

# play_run WHAT: one run of --play=10, with the checks of the player.
play_run() {
  LC_ALL=C.UTF-8 "$ripple" --display=window --scale=1 --play=10 </dev/null >/dev/null \
    2>"$work/ripple.err" &
  ripple_pid=$!
  find_window "$1" --class '^ripple$'
  focus_window "$window" || stop "$1: cannot focus the window"
  expect_title_part "▶ 10/s" "$1: playing at 10 images a second"
  # The number moves on by itself: 10 a second, so after a second it has
  # gone round to another number, whatever a slow machine makes of it.
  first=$(image_number)
  sleep 1
  second=$(image_number)
  [ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ] ||
    stop "$1: the title did not advance by itself: $first, then $second"
  echo "ok: $1: --play advances the title ($first, then $second)"

  xdotool key space
  expect_title_part "⏸" "$1: Space pauses"
  # Space may come while the next image is being drawn, and the title
  # may say so before it shows that image's number: the image it paused
  # at is the number once two looks 0.3 s apart agree, which a player
  # still playing at 10 a second never gives.
  settled image_number "$1: paused, the image number kept moving on"
  paused=$settled
  sleep 1
  [ "$(image_number)" = "$paused" ] || stop "$1: paused, the image number moved on"
  echo "ok: $1: Space pauses at image $paused"

  xdotool key plus space
  expect_title_part "▶ 12/s" "$1: + and Space play again one step faster"
  sleep 1
  [ "$(image_number)" != "$paused" ] || stop "$1: playing again, the image number stayed"
  echo "ok: $1: Space plays again, + made it 12 a second"

  # Esc typed while an image is being drawn only stops that image, as any
  # key does; while playing that can happen, and the user types it again.
  tries=0
  while kill -0 "$ripple_pid" 2>/dev/null; do
    [ $((tries % 10)) -eq 0 ] && xdotool key Escape
    tries=$((tries + 1))
    [ $tries -gt 100 ] && stop "$1: Esc did not end the program"
    sleep 0.1
  done
  wait "$ripple_pid"
  status=$?
  ripple_pid=
  [ "$status" -eq 0 ] || stop "$1: exit status $status after Esc"
  [ ! -s "$work/ripple.err" ] || stop "$1: something on standard error"
  echo "ok: $1: Esc ends with status 0"
}

play_run "no window manager"
start_window_manager || exit 1
play_run "openbox"
