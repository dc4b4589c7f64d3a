#!/bin/sh
# The terminal display of the Windows program in a console, as a person
# uses it, under Wine in a tmux pane: ripple.exe --display=terminal takes
# the console, A steps to the next image, Ctrl+C is an ordinary key there
# and does not end the run, Esc ends it with status 0, and the console is
# given back to the shell; with --play the images come without a key. What
# the console shows is Wine's rendering of
# it, so the images are checked in a recording made at the same time,
# against the Linux build's recording of the same keys, by their pixels
# (SAME_PIXELS compares them), since the two builds' compressors may differ.
#
#   console_under_wine.sh RIPPLE_EXE LINUX_RIPPLE SAME_PIXELS
#
# WINEPREFIX names the Wine prefix to run in; tmux comes with
# tools/bootstrap.
set -u
windows=$1
linux=$2
same_pixels=$3
wine=${RIPPLE_WINE:-/usr/lib/wine/wine64}
. "$(dirname "$0")/../../app/program/checks.sh"
require_tools tmux
work=$(mktemp -d)
socket="ripple-console-$$"
finish() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
failure_context() {
  tmux -L "$socket" capture-pane -p 2>/dev/null | grep . | sed 's/^/pane: /' | tail -n 5
}
# wait_for FILE: until FILE exists, for 30 s at most.
wait_for() {
  tries=0
  while [ ! -e "$1" ]; do
    tries=$((tries + 1))
    [ $tries -gt 300 ] && stop "$2"
    sleep 0.1
  done
}

mkdir "$work/windows" "$work/linux"
"$linux" --display=headless --keys='A <Esc>' --record="$work/linux" </dev/null >/dev/null ||
  stop "the Linux build could not record"
# The shell in the pane says how the program ended, and after it whether
# the console takes a line again as the shell reads it.
tmux -L "$socket" new-session -d -x 100 -y 40 \
  "\"$wine\" \"$windows\" --display=terminal --record=\"$work/windows\" 2>\"$work/ripple.err\";
   echo \"status \$?\" >\"$work/status\"; read line; echo \"\$line\" >\"$work/line\"; sleep 30"
wait_for "$work/windows/0000.png" "the first image was never recorded"
echo "ok: the console display drew the first image"
tmux -L "$socket" send-keys C-c
sleep 1
[ -e "$work/status" ] && stop "Ctrl+C ended the program: $(cat "$work/status")"
[ -e "$work/windows/0001.png" ] && stop "Ctrl+C drew an image"
echo "ok: Ctrl+C is a key, not the end"
tmux -L "$socket" send-keys a
wait_for "$work/windows/0001.png" "A did not step to the next image"
echo "ok: A stepped"
tmux -L "$socket" send-keys Escape
wait_for "$work/status" "Esc did not end the program"
[ "$(cat "$work/status")" = "status 0" ] || stop "Esc ended the program with $(cat "$work/status")"
echo "ok: Esc ended the program with status 0"
# Linux's recording holds the same pictures, the last one written again at
# the end; the names are the same.
for picture in "$work"/linux/*.png; do
  "$same_pixels" "$picture" "$work/windows/$(basename "$picture")" ||
    stop "$(basename "$picture") differs from the Linux build's"
done
echo "ok: the pictures are the Linux build's"
tmux -L "$socket" send-keys 'typed after' Enter
wait_for "$work/line" "the shell could not read a line after the program"
[ "$(cat "$work/line")" = "typed after" ] || stop "the shell read \"$(cat "$work/line")\" after the program"
echo "ok: the console was given back to the shell"

# The player types A by itself: with --play=10 images follow one another
# until Space pauses them; Esc then ends the run.
mkdir "$work/played"
tmux -L "$socket" kill-server 2>/dev/null
socket="ripple-console-play-$$"
tmux -L "$socket" new-session -d -x 100 -y 40 \
  "\"$wine\" \"$windows\" --display=terminal --play=10 --record=\"$work/played\" 2>\"$work/played.err\";
   echo \"status \$?\" >\"$work/played-status\"; sleep 30"
wait_for "$work/played/0003.png" "--play did not step through the images by itself"
echo "ok: --play stepped through the images"
tmux -L "$socket" send-keys Space
sleep 1
paused=$(ls "$work/played" | wc -l)
sleep 1
[ "$(ls "$work/played" | wc -l)" = "$paused" ] || stop "Space did not pause the player"
echo "ok: Space paused the player"
tmux -L "$socket" send-keys Escape
wait_for "$work/played-status" "Esc did not end the paused program"
[ "$(cat "$work/played-status")" = "status 0" ] ||
  stop "Esc ended the paused program with $(cat "$work/played-status")"
echo "ok: Esc ended the paused program with status 0"

# The captions sent to a file: the console still shows the picture, and
# what the program says of it names Windows' null device and console, as a
# Command Prompt takes them, not /dev/null. (Under Wine a program whose
# standard input is a pipe has no console, so the keys come from it here.)
mkdir "$work/redirected"
tmux -L "$socket" kill-server 2>/dev/null
socket="ripple-console-redirected-$$"
tmux -L "$socket" new-session -d -x 100 -y 40 \
  "\"$wine\" \"$windows\" --display=terminal --record=\"$work/redirected\" >\"$work/redirected.out\" \
     2>\"$work/redirected.err\"; echo \"status \$?\" >\"$work/redirected-status\"; sleep 30"
wait_for "$work/redirected/0000.png" "captions to a file: the first image was never recorded"
tmux -L "$socket" send-keys Escape
wait_for "$work/redirected-status" "captions to a file: Esc did not end the program"
[ "$(cat "$work/redirected-status")" = "status 0" ] ||
  stop "captions to a file: $(cat "$work/redirected-status"): $(cat "$work/redirected.err")"
expected="ripple: captions go to standard output; the picture's caption box stays empty (send standard output to the console or NUL to see them)"
[ "$(tr -d '\r' <"$work/redirected.err")" = "$expected" ] ||
  stop "captions to a file, the program says: $(cat "$work/redirected.err")"
grep -q 'Image No' "$work/redirected.out" || stop "captions to a file: no captions in the file"
echo "ok: captions to a file: the notice names the console and NUL"
