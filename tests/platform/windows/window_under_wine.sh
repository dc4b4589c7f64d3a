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
# makes a fresh one); Xvfb, openbox, xdotool, xprop and ImageMagick's import
# come with tools/bootstrap.
set -u
ripple=$1
check=$2
reference=$3
manager=${4:-}
wine=${RIPPLE_WINE:-/usr/lib/wine/wine64}

helpers="$(dirname "$0")/../../app/program"
. "$helpers/checks.sh"
. "$helpers/xvfb.sh"
. "$helpers/pictures.sh"
. "$helpers/window_checks.sh"
require_tools xdotool import xprop "$wine"
require_reference_pictures "$reference"
start_window_test

if [ -n "$manager" ]; then echo "the window under Wine, with $manager:"; else echo "the window under Wine, without a window manager:"; fi
start_xvfb 1024x768 || exit 1
if [ -n "$manager" ]; then
  start_window_manager || exit 1
fi

# Standard input and output are the console (/dev/null counts as one), so
# the keys come from the window and the captions go onto the picture.
"$wine" "$ripple" --display=window --scale=1 </dev/null >/dev/null 2>"$work/ripple.err" &
ripple_pid=$!
# Wine names the window by its title only; its class is the program's file.
find_window "a window titled \"ripple — image ...\"" --name '^ripple — image'

expect_title "ripple — image 0/16 · A: next · PrtSc/F12: screenshot · Esc: quit"
expect_shot match 00 "image 00 shown"
focus_window "$window" || xdotool windowfocus "$window"
xdotool key --window "$window" a
expect_shot match 01 "image 01 shown"
expect_title "ripple — image 1/16 · A: next · PrtSc/F12: screenshot · Esc: quit"
xdotool key --window "$window" Escape
wait_for_end 10 "Esc"
[ "$status" -eq 0 ] || stop "Esc ended the program with status $status, not 0"
echo "ok: Esc ended the program with status 0"

# Closed as a user closes a window, which needs a window manager's frame:
# Alt+F4, which openbox turns into the window's close request. The program
# ends as it does with Esc, status 0 and the picture of its image recorded.
# The Esc above ends the program as the key goes down; after it the next
# program under Wine took the key as held and ended at once as if Esc had
# been typed to it, in most runs, until the key was let go once more.
if [ -n "$manager" ]; then
  xdotool keyup Escape
  mkdir "$work/closed"
  "$wine" "$ripple" --display=window --scale=1 --record="$work/closed" </dev/null >/dev/null \
    2>"$work/ripple.err" &
  ripple_pid=$!
  find_window "the window to close" --name '^ripple — image'
  expect_shot match 00 "image 00 shown before closing"
  focus_window "$window" || xdotool windowfocus "$window"
  xdotool key --window "$window" alt+F4
  wait_for_end 10 "closing the window"
  [ "$status" -eq 0 ] || stop "closing the window ended the program with status $status, not 0"
  [ -s "$work/closed/0001.png" ] || stop "closing the window recorded no last picture: $(ls "$work/closed")"
  echo "ok: closing the window ended the program with status 0, its last picture recorded"
fi

# Keys piped in and the captions sent to a file: what the program says of
# them names Windows' null device and console, as a Command Prompt takes
# them, not /dev/null; the piped Esc ends the run.
printf 'A\033' | "$wine" "$ripple" --display=window --scale=1 >"$work/piped.out" 2>"$work/piped.err" &
ripple_pid=$!
wait_for_end 60 "keys piped in"
[ "$status" -eq 0 ] || stop "keys piped in: status $status: $(cat "$work/piped.err")"
cat >"$work/piped.expected" <<'SAID'
ripple: captions go to standard output; the picture's caption box stays empty (send standard output to the console or NUL to see them)
ripple: keys come from standard input, not from the window: its first byte stops the image after the first column; use --keys, or <NUL for the window's own keys
SAID
tr -d '\r' <"$work/piped.err" | cmp -s - "$work/piped.expected" ||
  stop "keys piped in and captions to a file, the program says: $(cat "$work/piped.err")"
echo "ok: keys piped in and captions to a file: the notices name the console and NUL"
