#!/bin/sh
# The window as a person uses it: under a virtual X server, start
# ripple --display=window --scale=1, type keys with xdotool, take screenshots
# of the window and compare them with the reference images through the DAC
# colours, then end with Esc and check the exit status.
#
#   window_end_to_end.sh RIPPLE WINDOW_SHOT_CHECK REFERENCE_DIR [X_LATE_EVENT]
#
# Xvfb, xdotool and ImageMagick's import come with tools/bootstrap; without
# them the pictures cannot be compared, which fails the test.
set -u
ripple=$1
check=$2
reference=$3
# What another program's drag sends a window, from a window already gone.
late_event=${4:-}

helpers="$(dirname "$0")/../../app/program"
. "$helpers/checks.sh"
. "$helpers/xvfb.sh"
. "$helpers/pictures.sh"
. "$helpers/window_checks.sh"
require_tools xdotool import timeout xprop xlogo
start_window_test
require_reference_pictures "$reference"

start_xvfb 1024x768 || exit 1

# Standard input and output stay the console (/dev/null counts as one), so
# the keys come from the window and the captions go onto the screen. No
# locale, as a minimal system has it: the title must still reach the
# window manager whole, in UTF-8 in _NET_WM_NAME and in ASCII in WM_NAME.
env -u LANG -u LC_ALL -u LC_CTYPE -u LANGUAGE "$ripple" --display=window --scale=1 \
  </dev/null >/dev/null 2>"$work/ripple.err" &
ripple_pid=$!
find_window "the window" --class '^ripple$'
focus_window "$window" || stop "cannot focus the window"

expect_shot match 00 "image 00 shown"
expect_title "ripple — image 0/16 · A: next · PrtSc/F12: screenshot · Esc: quit" "ripple - image 0/16 - A: next - PrtSc/F12: screenshot - Esc: quit"
# The icon the package installs, at 64 pixels, and no shrinking below
# 640x480, where sampling would drop rows and columns of the captions.
xprop -id "$window" _NET_WM_ICON | grep -q "Icon (64 x 64)" || stop "the window has no 64x64 icon"
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 640 by 480" ||
  stop "the window's minimum size is not 640x480: $(xprop -id "$window" WM_NORMAL_HINTS)"
echo "ok: the icon and the minimum size"
xdotool key a
expect_shot match 01 "image 01 shown"
xdotool key A
expect_shot match 02 "image 02 shown"
expect_title "ripple — image 2/16 · A: next · PrtSc/F12: screenshot · Esc: quit" "ripple - image 2/16 - A: next - PrtSc/F12: screenshot - Esc: quit"
# B is ignored: the picture stays, and the next A shows image 3, not 4.
xdotool key B
sleep 1
shot && "$check" match "$work/shot.png" "$reference/image-02.png" >"$work/check.out" ||
  stop "B changed the picture: $(cat "$work/check.out")"
echo "ok: B ignored"
# Another window over the whole screen, then gone: the X server keeps
# nothing of what it covered, and the window shows its picture whole again.
xlogo -geometry 1024x768+0+0 2>/dev/null &
cover_pid=$!
timeout 10 xdotool search --sync --onlyvisible --class '^xlogo$' >/dev/null ||
  stop "the covering window did not appear"
shot && "$check" match "$work/shot.png" "$reference/image-02.png" >/dev/null &&
  stop "the covering window does not cover the picture"
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null
focus_window "$window" || stop "cannot focus the window again"
expect_shot match 02 "uncovered: image 02 shown again"
# Twenty keys the poll drops and an a, all arriving at once (the program
# is stopped while they are typed): the a is still read, at once.
kill -STOP "$ripple_pid"
# shellcheck disable=SC2046
xdotool key --delay 0 $(for _ in $(seq 20); do printf 'ctrl+Up '; done) a
kill -CONT "$ripple_pid"
expect_shot match 03 "image 03 shown"

# A key typed while image 4 is drawn stops it part way. An image takes a
# few milliseconds, less than two keys typed apart: both arrive at once
# (the program is stopped while they are typed), so x is there for the
# poll after image 4's first column.
kill -STOP "$ripple_pid"
xdotool key --delay 0 a x
kill -CONT "$ripple_pid"
expect_shot stopped 04 "image 4 stopped part way"

# A drag from another program whose window is gone by the time the window
# answers it: the X server refuses the answer, and the program goes on.
if [ -n "$late_event" ]; then
  "$late_event" "$window" || stop "x_late_event could not send its events"
  sleep 0.5
  kill -0 "$ripple_pid" 2>/dev/null || stop "an answer to a gone window ended the program"
  echo "ok: an answer to a window that is gone does not end the program"
fi

xdotool key Escape
wait_for_end 10 "Esc"
[ "$status" -eq 0 ] || stop "exit status $status after Esc"
[ -s "$work/ripple.err" ] && stop "unexpected output on standard error"
echo "ok: Esc ended the program with status 0"

# Redirected input and output with a window: each is said once, at start,
# on standard error; the keys come from the pipe (A, then Esc).
keys_notice="ripple: keys come from standard input, not from the window: its first byte stops the image after the first column; use --keys, or </dev/null for the window's own keys"
captions_notice="ripple: captions go to standard output; the picture's caption box stays empty (send standard output to the terminal or /dev/null to see them)"
printf 'A\033' | "$ripple" --display=window --scale=1 >"$work/out" 2>"$work/ripple.err" ||
  stop "keys from a pipe, text to a file: status $?"
printf '%s\n%s\n' "$captions_notice" "$keys_notice" | cmp -s - "$work/ripple.err" ||
  stop "redirected input and output: the notices are not both said once"
grep -qF "Image No. 0 / 16" "$work/out" || stop "redirected output: no caption"
printf '\033' | "$ripple" --display=window --scale=1 >/dev/null 2>"$work/ripple.err" ||
  stop "keys from a pipe: status $?"
[ "$(cat "$work/ripple.err")" = "$keys_notice" ] || stop "keys from a pipe: not the one notice"
echo "ok: redirected input and output are said once, at start"

# Paced at 100 columns a second, image 0 takes 6.4 s and the window follows
# the sweep: a key typed about half way stops it after the column being
# drawn, the window shows the image as far as it went, and Esc while
# waiting ends the program at once.
mkdir "$work/paced"
"$ripple" --display=window --scale=1 --pace=100 --record="$work/paced" </dev/null >/dev/null \
  2>"$work/ripple.err" &
ripple_pid=$!
find_window "paced" --class '^ripple$'
focus_window "$window" || stop "paced: cannot focus the window"
# F12, the screenshot key desktops leave alone, saves the picture into the
# --record folder and is no key of the program's: the image goes on.
sleep 1
xdotool key F12
tries=0
until [ -s "$work/paced/ripple-0001.png" ]; do
  tries=$((tries + 1))
  [ $tries -gt 50 ] && stop "paced: F12 saved no screenshot: $(ls "$work/paced")"
  sleep 0.1
done
"$check" stopped "$work/paced/ripple-0001.png" "$reference/image-00.png" >"$work/check.out" ||
  stop "paced: the screenshot is not image 0 being drawn: $(cat "$work/check.out")"
at_f12=$(sed -n 's/^stopped after column //p' "$work/check.out")
sleep 2
shot && "$check" stopped "$work/shot.png" "$reference/image-00.png" >"$work/check.out" ||
  stop "paced: the window does not show image 0 being drawn: $(cat "$work/check.out")"
later=$(sed -n 's/^stopped after column //p' "$work/check.out")
[ "${later:-0}" -gt "${at_f12:-0}" ] ||
  stop "paced: F12 stopped the image at column $at_f12 (still $later later)"
echo "ok: paced: F12 saved the picture at column $at_f12 and the sweep went on to $later"
echo "ok: paced: the window follows the sweep ($(cat "$work/check.out") at 3 s)"
xdotool key x
sleep 1
shot && "$check" stopped "$work/shot.png" "$reference/image-00.png" >"$work/check.out" ||
  stop "paced: image 0 was not stopped part way: $(cat "$work/check.out")"
shown=$(sed -n 's/^stopped after column //p' "$work/check.out")
[ "${shown:-0}" -ge 30 ] && [ "${shown:-0}" -le 600 ] ||
  stop "paced: stopped after column ${shown:-?}, not about half way"
xdotool key Escape
wait_for_end 2 "paced: Esc"
[ "$status" -eq 0 ] || stop "paced: exit status $status after Esc"
"$check" stopped "$work/paced/0000.png" "$reference/image-00.png" >"$work/check.out" ||
  stop "paced: the recorded picture is not image 0 part way"
[ "$(cat "$work/check.out")" = "stopped after column $shown" ] ||
  stop "paced: the window showed column $shown, the picture says $(cat "$work/check.out")"
echo "ok: paced: a key typed half way stopped image 0 after column $shown"

# Recording a GIF, F12 saves its screenshot beside the GIF, not in the
# folder the program was started from.
mkdir "$work/gif" "$work/started-in"
(cd "$work/started-in" && exec "$ripple" --display=window --scale=1 --record="$work/gif/period.gif" \
  </dev/null >/dev/null 2>"$work/ripple.err") &
ripple_pid=$!
find_window "GIF" --class '^ripple$'
focus_window "$window" || stop "GIF: cannot focus the window"
expect_shot match 00 "GIF: image 00 shown"
xdotool key F12
tries=0
until [ -s "$work/gif/ripple-0001.png" ]; do
  tries=$((tries + 1))
  [ $tries -gt 50 ] && stop "GIF: F12 saved no screenshot beside the GIF: $(ls "$work/gif" "$work/started-in")"
  sleep 0.1
done
xdotool key Escape
wait_for_end 2 "GIF: Esc"
[ "$status" -eq 0 ] || stop "GIF: exit status $status after Esc"
[ -z "$(ls -A "$work/started-in")" ] || stop "GIF: a file in the folder started from: $(ls -A "$work/started-in")"
"$check" match "$work/gif/ripple-0001.png" "$reference/image-00.png" >"$work/check.out" ||
  stop "GIF: the screenshot is not image 0: $(cat "$work/check.out")"
echo "ok: recording a GIF, F12 saved image 0 beside it"

# A scale larger than the desktop (1024x768 here) is brought down to the
# largest that fits, with one line saying so.
"$ripple" --display=window --scale=16 </dev/null >/dev/null 2>"$work/ripple.err" &
ripple_pid=$!
find_window "--scale=16" --class '^ripple$'
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
[ "$geometry" = 640x480 ] || stop "--scale=16: a window of $geometry, not 640x480"
[ "$(wc -l <"$work/ripple.err")" -eq 1 ] && grep -qF -- "--scale=1" "$work/ripple.err" ||
  stop "--scale=16: not one line naming the scale used"
focus_window "$window" || stop "--scale=16: cannot focus the window"
# Esc typed while image 0 is still drawn would only stop it.
expect_shot match 00 "--scale=16: image 00 shown"
xdotool key Escape
wait_for_end 10 "--scale=16"
[ "$status" -eq 0 ] || stop "--scale=16: status $status"
echo "ok: a scale larger than the desktop is brought down, with a line"

# Closed as a user closes a window, through a window manager's frame:
# Alt+F4, which openbox turns into the window's close request. The program
# ends as it does with Esc, status 0 and the picture of its image recorded.
if command -v openbox >/dev/null 2>&1; then
  start_window_manager || exit 1
  mkdir "$work/closed"
  "$ripple" --display=window --scale=1 --record="$work/closed" </dev/null >/dev/null \
    2>"$work/ripple.err" &
  ripple_pid=$!
  find_window "the window to close" --class '^ripple$'
  focus_window "$window" || stop "closing: cannot focus the window"
  expect_shot match 00 "image 00 shown before closing"
  xdotool key --window "$window" alt+F4
  wait_for_end 10 "closing the window"
  [ "$status" -eq 0 ] || stop "closing the window ended the program with status $status, not 0"
  [ -s "$work/closed/0001.png" ] || stop "closing the window recorded no last picture: $(ls "$work/closed")"
  stop_window_manager
  echo "ok: closing the window ended the program with status 0, its last picture recorded"
else
  fail "openbox is not installed (tools/bootstrap installs it)"
fi

# The X server goes away: the run ends as a hang-up would, status 129,
# with the last picture recorded.
mkdir "$work/lost"
"$ripple" --display=window --scale=1 --record="$work/lost" </dev/null >/dev/null \
  2>"$work/ripple.err" &
ripple_pid=$!
tries=0
until [ -s "$work/lost/0000.png" ]; do
  tries=$((tries + 1))
  [ $tries -gt 200 ] && stop "server gone: image 0 was never recorded"
  sleep 0.1
done
stop_xvfb
wait_for_end 20 "server gone"
[ "$status" -eq 129 ] || stop "server gone: status $status, not 129"
[ -s "$work/lost/0001.png" ] || stop "server gone: no last picture: $(ls "$work/lost")"
"$check" match "$work/lost/0001.png" "$reference/image-00.png" >"$work/check.out" ||
  stop "server gone: the last picture is not image 0: $(cat "$work/check.out")"
echo "ok: a lost X server ends the run as a hang-up, with the last picture"
