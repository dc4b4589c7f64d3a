#!/usr/bin/env bash
# The headless program as scripts use it to watch the sweep and to make an
# animation: repeated tokens, key scripts from files, --pace and
# --record=FILE.gif, with standard input from /dev/null and from a pipe.
#
#   sweep_end_to_end.sh RIPPLE WINDOW_SHOT_CHECK REFERENCE_DIR DISPLAYS
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
ripple=$(absolute "$1")
check=$(absolute "$2")
reference=$(absolute "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/pictures.sh"
require_reference_pictures "$reference"
cd "$work" || exit 1
now_ms() { date +%s%3N; }

# record NAME [ripple options]: a headless run into the folder NAME.
record() {
  local name=$1
  shift
  rm -rf "$work/$name"
  mkdir "$work/$name"
  "$ripple" --display=headless --record="$work/$name" "$@" </dev/null >/dev/null \
    2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 0 ] || fail "$name: status $status: $(cat "$work/$name.err")"
}
same_pictures() {  # FOLDER FOLDER
  diff -r "$1" "$2" >/dev/null || fail "$(basename "$1") and $(basename "$2") differ"
}

# A*16 is one period after image 0: pictures 1 to 16 are images 1 to 16.
record period --keys='A*16'
[ "$(ls period | wc -l)" -eq 18 ] || fail "A*16: $(ls period | wc -l) pictures, not 18"
for n in $(seq 0 16); do
  "$check" match "period/$(printf %04d "$n").png" "$reference/image-$(printf %02d "$n").png" \
    >/dev/null || fail "A*16: picture $n is not image $n"
done
record written-out --keys="$(printf 'A %.0s' $(seq 16))"
same_pictures "$work/period" "$work/written-out"
ok "A*16 types A sixteen times"

# A script longer than one argument may be: 70,000 ignored keys (140 KB),
# then two A's and an image stopped, from a file.
{
  for _ in $(seq 7000); do printf 'x x x x x x x x x x\n'; done
  printf 'A @100:<Ctrl+Break>*3 @200:q A <Esc>\n'
} >"$work/long.keys"
record from-file --keys-file="$work/long.keys"
record from-argument --keys='A @100:<Ctrl+Break> @100:<Ctrl+Break> @100:<Ctrl+Break> @200:q A'
same_pictures "$work/from-file" "$work/from-argument"
ok "--keys-file reads a script of 140 KB"

# Scripts that cannot be used: status 2 with one line, nothing drawn, and a
# FIFO is refused without waiting for a writer.
mkfifo "$work/fifo.keys"
printf 'A <Nope>\n' >"$work/bad.keys"
for bad in "--keys-file=-" "--keys-file=$work/missing.keys" "--keys-file=$work/fifo.keys" \
  "--keys-file=$work" "--keys-file=$work/bad.keys" "--keys=A*0" "--pace=0" "--pace=1000001" \
  "--pace=x" "--frame-ms=100"; do
  rm -rf "$work/refused"
  mkdir "$work/refused"
  timeout 10 "$ripple" --display=headless --record="$work/refused" "$bad" </dev/null \
    >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "$bad: status $status, expected 2"
  # One line says what is wrong; a command-line error adds the pointer to --help.
  [ "$(grep -cvxF "Try 'ripple --help'." "$work/err")" -eq 1 ] ||
    fail "$bad: not one line: $(cat "$work/err")"
  [ -z "$(ls -A "$work/refused")" ] || fail "$bad: something was drawn"
done
"$ripple" --display=headless --keys-file="$work/bad.keys" </dev/null 2>&1 |
  grep -qF "$work/bad.keys: key script token \"<Nope>\"" || fail "the bad token in a file is not named"
ok "scripts and paces that cannot be used are refused"

# A paced run records the same pictures as an unpaced one, stopped images
# included, and takes its time: at 6,400 columns a second an image lasts a
# tenth of a second.
record unpaced --keys='A @300:x A*2'
start=$(now_ms)
record paced --keys='A @300:x A*2' --pace=6400
elapsed=$(($(now_ms) - start))
same_pictures "$work/unpaced" "$work/paced"
[ "$elapsed" -ge 340 ] || fail "four paced images (one stopped) took only $elapsed ms"
ok "a paced run records the pictures of an unpaced one ($elapsed ms)"

# Keys from a pipe: the first byte stops image 0 after its first column,
# paced or not.
printf 'xyz' | "$ripple" --display=headless --pace=50 --record="$work/paced" >/dev/null \
  2>"$work/err" || fail "paced keys from a pipe: $(cat "$work/err")"
"$check" stopped "$work/paced/0000.png" "$reference/image-00.png" >"$work/check" &&
  grep -qx "stopped after column 0" "$work/check" ||
  fail "paced keys from a pipe: picture 0 is not column 0 of image 0"
ok "paced keys from a pipe"

# A termination signal during a paced image (one column a second) ends the
# run at once, with the picture as far as it was drawn.
mkdir "$work/signalled"
"$ripple" --display=headless --keys='A' --pace=1 --record="$work/signalled" </dev/null \
  >/dev/null 2>"$work/err" &
pid=$!
sleep 1.5
start=$(now_ms)
kill -TERM "$pid"
wait "$pid"
status=$?
elapsed=$(($(now_ms) - start))
[ "$status" -eq 143 ] || fail "SIGTERM while paced: status $status: $(cat "$work/err")"
[ "$elapsed" -lt 1000 ] || fail "SIGTERM while paced: took $elapsed ms to end"
"$check" stopped "$work/signalled/0000.png" "$reference/image-00.png" >/dev/null ||
  fail "SIGTERM while paced: the last picture is not image 0 part way"
ok "SIGTERM while paced ends at once ($elapsed ms)"

# One animated GIF of the same pictures: decoded frame by frame by
# ImageMagick and compared with the PNG files of the same run.
if command -v convert >/dev/null 2>&1; then
  "$ripple" --display=headless --keys='A @300:x A*2' --record="$work/run.gif" --frame-ms=50 \
    </dev/null >/dev/null 2>"$work/err" || fail "--record=FILE.gif: $(cat "$work/err")"
  mkdir "$work/frames"
  convert "$work/run.gif" -coalesce "$work/frames/%04d.png" 2>"$work/err" ||
    fail "the GIF does not decode: $(cat "$work/err")"
  [ "$(ls "$work/frames" | wc -l)" -eq "$(ls "$work/unpaced" | wc -l)" ] ||
    fail "the GIF has $(ls "$work/frames" | wc -l) frames, the folder $(ls "$work/unpaced" | wc -l)"
  for frame in "$work"/frames/*.png; do
    "$check" match "$frame" "$work/unpaced/$(basename "$frame")" >"$work/check" ||
      fail "frame $(basename "$frame"): $(cat "$work/check")"
  done
  [ "$(identify -format '%T ' "$work/run.gif")" = "5 5 5 5 5 " ] ||
    fail "frame times $(identify -format '%T ' "$work/run.gif"), not 5 hundredths"
  ok "--record=FILE.gif holds the pictures of --record=DIR"

  # A recording is what the screen shows: with standard output in a file the
  # captions go there and the caption box is empty; /dev/null counts as the
  # console, so the captions are in the picture.
  caption_colours() {  # GIF: how many colours the caption text cells of frame 0 hold
    convert "$1[0]" -crop 288x48+8+432 +repage -unique-colors txt:- | grep -c '^[0-9]'
  }
  "$ripple" --display=headless --keys='' --record="$work/to-file.gif" </dev/null \
    >"$work/captions.txt" 2>"$work/err" || fail "captions to a file: $(cat "$work/err")"
  "$ripple" --display=headless --keys='' --record="$work/to-console.gif" </dev/null \
    >/dev/null 2>"$work/err" || fail "captions on the screen: $(cat "$work/err")"
  grep -qF "Image No. 0 / 16" "$work/captions.txt" || fail "the captions did not go to the file"
  [ "$(caption_colours "$work/to-file.gif")" -eq 1 ] ||
    fail "with standard output in a file, the caption box is not empty"
  [ "$(caption_colours "$work/to-console.gif")" -eq 2 ] ||
    fail "with standard output on /dev/null, the captions are not in the picture"
  ok "captions in the recording, or in the redirected standard output"
else
  echo "note: ImageMagick is missing; the GIF is checked by the unit tests only"
fi

# A GIF whose folder is missing is refused before anything is drawn; one
# that cannot be written ends with status 1 and leaves nothing behind.
"$ripple" --display=headless --keys='A' --record="$work/missing/run.gif" </dev/null \
  >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "a GIF in a missing folder: status $status"
mkdir "$work/small"
(
  ulimit -f 100
  exec "$ripple" --display=headless --keys='A*5' --record="$work/small/run.gif" </dev/null \
    >/dev/null 2>"$work/err"
)
status=$?
[ "$status" -eq 1 ] || fail "a GIF past the file size limit: status $status"
grep -qF "cannot record the screen: $work/small/run.gif: File too large" "$work/err" ||
  fail "a GIF past the file size limit: $(cat "$work/err")"
[ -z "$(ls -A "$work/small")" ] || fail "a GIF past the file size limit left $(ls -A "$work/small")"
ok "a GIF that cannot be written"

[ "$failures" -eq 0 ] || exit 1
