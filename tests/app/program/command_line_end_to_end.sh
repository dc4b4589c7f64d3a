#!/bin/sh
# The program's command line from the outside: exit statuses, messages,
# recordings, redirected input and output, and the interrupt signal.
#
#   command_line_end_to_end.sh RIPPLE WINDOW_SHOT_CHECK REFERENCE_DIR "DISPLAYS"
#
# DISPLAYS names the displays the program was built with, as in
# "window terminal headless".
set -u
ripple=$1
check=$2
reference=$3
displays=$4
built() { case " $displays " in *" $1 "*) return 0 ;; esac; return 1; }
display_names=auto
for name in $displays; do display_names="$display_names|$name"; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/pictures.sh"
require_reference_pictures "$reference"
. "$(dirname "$0")/checks.sh"

# run NAME EXPECTED_STATUS ARGS...: runs with console input and output,
# keeping stdout and stderr in $work/out and $work/err.
run() {
  name=$1
  expected=$2
  shift 2
  "$ripple" "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "$name: status $status, expected $expected; stderr: $(cat "$work/err")"
    return 1
  fi
  echo "ok: $name"
}
expect_in() {  # FILE TEXT WHAT
  grep -qF -- "$2" "$1" || fail "$3: \"$2\" not in $(basename "$1"): $(cat "$1")"
}

# A command line that is wrong: one line naming the problem, then the
# pointer to --help; status 2, nothing drawn.
for bad in --bogus -x image --scale=0 --scale=two "--scale two" --display=somewhere \
  --fullscreen=1 --record= "--keys=A --display=window" "--keys=A --display=terminal" \
  "-- --help" --scale --play=0 --play=61 "--play --keys=A" "--play --display=headless"; do
  # shellcheck disable=SC2086
  run "refuses $bad" 2 --record="$work" $bad && {
    [ "$(sed -n 1p "$work/err" | cut -c 1-8)" = "ripple: " ] ||
      fail "$bad: the first line does not start with ripple: $(cat "$work/err")"
    [ "$(sed -n 2p "$work/err")" = "Try 'ripple --help'." ] ||
      fail "$bad: the second line is not the pointer to --help: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 2 ] || fail "$bad: not two lines: $(cat "$work/err")"
    grep -q "usage:" "$work/err" && fail "$bad: the usage is glued on: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "$bad printed on stdout"
    [ -e "$work/0000.png" ] && fail "$bad drew something"
  }
done
run "-x names -x" 2 -x && expect_in "$work/err" 'unknown option "-x"' "-x"
# Keys from standard input already say when each key comes: --play with
# them is refused before anything is drawn, in one line.
echo A | "$ripple" --play --record="$work" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "--play with redirected input: status $status, expected 2"
[ "$(cat "$work/err")" = "ripple: --play plays on the keyboard of the display; standard input is redirected" ] ||
  fail "--play with redirected input: $(cat "$work/err")"
[ -e "$work/0000.png" ] && fail "--play with redirected input drew something"
echo "ok: --play with redirected input is refused"

run "--help" 0 --help && expect_in "$work/out" "--keys=SCRIPT" "--help"
cp "$work/out" "$work/help"
run "-h" 0 -h && { cmp -s "$work/out" "$work/help" || fail "-h is not --help"; }
expect_in "$work/help" "usage: ripple [--display=$display_names]" "--help"
expect_in "$work/help" "--keys and --keys-file imply --display=headless" "--help"
run "--version" 0 --version && {
  expect_in "$work/out" "ripple " "--version"
  # The arithmetic the build was configured with.
  expect_in "$work/out" "arithmetic: ${RIPPLE_EXPECTED_ARITHMETIC:-?}" "--version"
  expect_in "$work/out" "libpng 1." "--version"
  # And what compresses the PNG files.
  expect_in "$work/out" "${RIPPLE_EXPECTED_DEFLATE:-?}" "--version"
  if built window; then expect_in "$work/out" "SDL 2." "--version"; fi
  if built terminal; then expect_in "$work/out" "libchafa " "--version"; fi
}
cp "$work/out" "$work/version"
run "-V" 0 -V && { cmp -s "$work/out" "$work/version" || fail "-V is not --version"; }
# A value as the next argument, and -- at the end of the options.
mkdir "$work/spaced"
run "--keys SCRIPT --record DIR --" 0 --keys "A <Esc>" --record "$work/spaced" -- && {
  [ -f "$work/spaced/0001.png" ] || fail "--keys SCRIPT --record DIR: no 0001.png"
}
rm -rf "$work/spaced"

# The window names the display it could not reach. (SDL's D-Bus client
# keeps memory to the end of the process, which a sanitized build's leak
# check would blame on the program.)
if built window; then
  DISPLAY=:55 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$ripple" --display=window \
    </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY=:55: status $status, expected 1"
  expect_in "$work/err" "DISPLAY=:55" "an X display that does not answer"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "DISPLAY=:55: more than one line: $(cat "$work/err")"
  echo "ok: DISPLAY=:55 is named"
fi

run "a bad script names its token" 2 --keys="A <Foo> <Esc>" --record="$work" &&
  expect_in "$work/err" '"<Foo>"' "bad script"
[ -e "$work/0000.png" ] && fail "a bad script drew something"
run "a missing record folder" 2 --keys=A --record="$work/missing" &&
  expect_in "$work/err" "missing" "record folder"
run "headless without keys" 2 --display=headless &&
  expect_in "$work/err" "--keys=SCRIPT" "headless without keys"

# No graphical display and no terminal (setsid leaves the program without
# a controlling terminal, so /dev/tty cannot be opened): auto says how to
# run without either, and --display=terminal says why it cannot.
no_terminal="setsid -w"
command -v setsid >/dev/null 2>&1 || no_terminal=
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 $no_terminal "$ripple" \
  </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "no display: status $status, expected 1"
expect_in "$work/err" "--display=headless" "no display"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "no display: more than one line: $(cat "$work/err")"
echo "ok: no display names --display=headless"
if built terminal; then
  $no_terminal "$ripple" --display=terminal </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "no terminal: status $status, expected 1"
  expect_in "$work/err" "cannot use the terminal" "no terminal"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "no terminal: more than one line: $(cat "$work/err")"
  echo "ok: --display=terminal without a terminal says so"
fi

# A recorded script: image 0, image 1, image 2, and the screen at the end.
mkdir "$work/record"
run "a recorded script" 0 --keys="A a <Esc>" --record="$work/record" && {
  for n in 0000 0001 0002 0003; do
    [ -f "$work/record/$n.png" ] || fail "no $n.png"
  done
  [ -e "$work/record/0004.png" ] && fail "a picture too many"
  "$check" match "$work/record/0000.png" "$reference/image-00.png" || fail "0000.png is not image 0"
  "$check" match "$work/record/0002.png" "$reference/image-02.png" || fail "0002.png is not image 2"
  "$check" match "$work/record/0003.png" "$reference/image-02.png" || fail "0003.png is not the end"
}
rm -rf "$work/record"
mkdir "$work/record"
run "an image stopped by the script" 0 --keys="A @5:<Esc>" --record="$work/record" &&
  "$check" stopped "$work/record/0001.png" "$reference/image-01.png" >"$work/check" &&
  expect_in "$work/check" "stopped after column 5" "A @5:<Esc>"

# Keys from redirected standard input; 10 MB of them are read quickly.
printf 'A' | "$ripple" --display=headless >/dev/null 2>"$work/err" ||
  fail "keys from a pipe: status $?"
head -c 10000000 /dev/zero | tr '\0' 'b' >"$work/keys"
"$ripple" --display=headless <"$work/keys" >/dev/null 2>"$work/err" ||
  fail "10 MB of keys from a file: status $?"
echo "ok: keys from standard input"

# Standard output redirected: the text goes there; a reader that goes away
# neither kills nor stops the program.
"$ripple" --keys="<Esc>" </dev/null >"$work/out" 2>"$work/err" || fail "stdout to a file: $?"
expect_in "$work/out" "Image No. 0 / 16" "redirected output"
# Headless shows no picture the captions could be missing from.
[ -s "$work/err" ] && fail "headless with stdout in a file printed a notice: $(cat "$work/err")"
( "$ripple" --keys="A A A <Esc>" </dev/null 2>"$work/err"; echo $? >"$work/status" ) | head -c 1 >/dev/null
[ "$(cat "$work/status")" = 0 ] || fail "closed pipe on stdout: status $(cat "$work/status")"
echo "ok: redirected output"

# The interrupt signal is ignored while the program runs.
mkfifo "$work/fifo"
"$ripple" --display=headless <"$work/fifo" >/dev/null 2>"$work/err" &
pid=$!
exec 3>"$work/fifo"
sleep 0.5
kill -INT "$pid"
sleep 0.3
kill -INT "$pid"
sleep 0.3
if kill -0 "$pid" 2>/dev/null; then
  printf '\033' >&3
  exec 3>&-
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "after SIGINT and Esc: status $status"
  # Said once, however often the signal comes.
  [ "$(cat "$work/err")" = "Ctrl+C does not end ripple: press Esc or close the window" ] ||
    fail "two SIGINTs: stderr is not the notice once: $(cat "$work/err")"
  echo "ok: SIGINT ignored, and the notice said once"
else
  exec 3>&-
  fail "SIGINT ended the program"
fi

[ "$failures" -eq 0 ] || exit 1
