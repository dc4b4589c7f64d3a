#!/usr/bin/env bash
# The program under the ways it is ended and abused from outside: the
# termination signals, a reader of standard output that goes away, megabytes
# of random input, recordings that cannot be kept and no display at all.
#
#   robustness_end_to_end.sh RIPPLE WINDOW_SHOT_CHECK REFERENCE_DIR "DISPLAYS"
#
# DISPLAYS names the displays the program was built with.
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
ripple=$(absolute "$1")
check=$(absolute "$2")
reference=$(absolute "$3")
displays=$4
built() { case " $displays " in *" $1 "*) return 0 ;; esac; return 1; }

work=$(mktemp -d)
# A run left behind by a check that failed must not go on recording.
trap 'kill $(jobs -p) 2>/dev/null; umount "$work/small" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/pictures.sh"
require_reference_pictures "$reference"
cd "$work" || exit 1
ulimit -c 0  # SIGQUIT's default action would leave a core file

# Enough images that the program is still drawing when the signal comes:
# 3,000 took as little as 0.4 s with a recording, a margin of a tenth of a
# second over the wait below on a loaded machine; 10,000 take 1.4 s or more.
many_images='A*10000 '
signal_number() { kill -l "$1"; }

# The picture with the highest number in a recording folder.
last_picture() { find "$1" -name '[0-9][0-9][0-9][0-9].png' | sort | tail -n 1; }

# expect_image PICTURE: the picture numbered k shows image k, drawn whole or
# stopped part way; or, when the signal came while the picture of image
# k - 1 was being written, image k - 1 whole. The random numbers run on from
# image to image, so only a run of the same keys without a signal, as far as
# image k, shows what those images are.
expect_image() {
  local picture=$1 number
  number=$(basename "$picture" .png)
  number=$((10#$number))
  rm -rf "$work/whole-run"
  mkdir "$work/whole-run"
  "$ripple" --display=headless --keys="$(for _ in $(seq "$number"); do printf 'A '; done)<Esc>" \
    --record="$work/whole-run" </dev/null >/dev/null 2>"$work/err" ||
    fail "the run without a signal: $(cat "$work/err")"
  local whole_now whole_before
  whole_now=$(printf '%s/whole-run/%04d.png' "$work" "$number")
  whole_before=$(printf '%s/whole-run/%04d.png' "$work" $((number - 1)))
  "$check" match "$picture" "$whole_now" >/dev/null 2>&1 ||
    "$check" stopped "$picture" "$whole_now" >/dev/null 2>&1 ||
    { [ "$number" -gt 0 ] && "$check" match "$picture" "$whole_before" >/dev/null 2>&1; } ||
    fail "$picture is neither its image, whole or stopped, nor the image before it whole"
  rm -rf "$work/whole-run"
}

# Each termination signal, and signals whose default action also ends a
# process, during drawing and while a read of standard input waits: no
# report, the last screen recorded, then the process ends by that very
# signal.
for signal in TERM HUP QUIT USR1 ALRM; do
  expected=$((128 + $(signal_number "$signal")))

  mkdir "$work/drawing"
  "$ripple" --display=headless --keys="$many_images<Esc>" --record="$work/drawing" \
    </dev/null >/dev/null 2>"$work/err" &
  pid=$!
  sleep 0.3
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq "$expected" ] || fail "SIG$signal while drawing: status $status, not $expected"
  [ -s "$work/err" ] && fail "SIG$signal while drawing printed: $(cat "$work/err")"
  last=$(last_picture "$work/drawing")
  if [ -z "$last" ]; then
    fail "SIG$signal while drawing: nothing recorded"
  else
    expect_image "$last"
  fi
  rm -rf "$work/drawing"

  mkdir "$work/waiting"
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  "$ripple" --display=headless --record="$work/waiting" <"$work/fifo" >/dev/null 2>"$work/err" &
  pid=$!
  exec 3>"$work/fifo"  # open, and never written: the first poll waits
  sleep 0.5
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  exec 3>&-
  [ "$status" -eq "$expected" ] || fail "SIG$signal while waiting: status $status, not $expected"
  [ -s "$work/err" ] && fail "SIG$signal while waiting printed: $(cat "$work/err")"
  # The poll after column 0 of image 0 was waiting for its byte.
  if [ -f "$work/waiting/0000.png" ] && [ ! -e "$work/waiting/0001.png" ]; then
    "$check" stopped "$work/waiting/0000.png" "$reference/image-00.png" >"$work/check" &&
      grep -qx "stopped after column 0" "$work/check" ||
      fail "SIG$signal while waiting: the last screen is not column 0 of image 0"
  else
    fail "SIG$signal while waiting: not exactly the last screen recorded: $(ls "$work/waiting")"
  fi
  rm -rf "$work/waiting"
  ok "SIG$signal ends the run cleanly, status $expected"
done

# Standard input, output and error all closed, as a daemon or a careless
# script may start the program, and Ctrl+C during the run: the notice that
# Ctrl+C does not end the run has nowhere to go, and must never land in a
# picture or the GIF, which decode whole; the run ends as the script does.
mkdir "$work/closed"
"$ripple" --display=headless --keys="A*3000 <Esc>" --record="$work/closed" <&- >&- 2>&- &
pid=$!
sleep 0.2
if [ -d "/proc/$pid/fd" ]; then
  for fd in 0 1 2; do
    [ "$(readlink "/proc/$pid/fd/$fd")" = /dev/null ] ||
      fail "closed standard streams: descriptor $fd is $(readlink "/proc/$pid/fd/$fd"), not /dev/null"
  done
fi
kill -s INT "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "closed standard streams: status $status"
[ "$(find "$work/closed" -name '*.png' | wc -l)" -eq 3002 ] ||
  fail "closed standard streams: $(ls -A "$work/closed" | wc -l) files, not the 3002 pictures"
find "$work/closed" -name '*.png' -exec "$check" decodes {} + >"$work/check" ||
  fail "closed standard streams: $(cat "$work/check")"
if command -v convert >/dev/null 2>&1; then
  # Paced to about a second, so that the signal comes during the run.
  "$ripple" --display=headless --keys="A*30 <Esc>" --record="$work/closed.gif" --pace=20000 \
    --frame-ms=10 <&- >&- 2>&- &
  pid=$!
  sleep 0.3
  kill -s INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "closed standard streams, a GIF: status $status"
  [ "$(identify -regard-warnings "$work/closed.gif" 2>/dev/null | wc -l)" -eq 32 ] ||
    fail "closed standard streams: the GIF does not decode as 32 frames"
fi
rm -rf "$work/closed" "$work/closed.gif"
ok "closed standard streams: nothing written into the pictures"

# A reader of standard output that goes away after 5 bytes: the program
# goes on to the end, and ends with status 0.
"$ripple" --display=headless --keys='A <Esc>' 2>"$work/err" | head -c 5 >"$work/head"
statuses=("${PIPESTATUS[@]}")
[ "${statuses[0]}" -eq 0 ] || fail "closed pipe: status ${statuses[0]}"
[ "$(wc -c <"$work/head")" -eq 5 ] || fail "closed pipe: head did not get 5 bytes"
mkdir "$work/piped"
"$ripple" --display=headless --keys='A A A A <Esc>' --record="$work/piped" 2>"$work/err" |
  head -c 5 >/dev/null
statuses=("${PIPESTATUS[@]}")
[ "${statuses[0]}" -eq 0 ] || fail "closed pipe, four images: status ${statuses[0]}"
[ -s "$work/err" ] && fail "closed pipe printed: $(cat "$work/err")"
[ -f "$work/piped/0005.png" ] || fail "closed pipe: the run stopped early: $(ls "$work/piped")"
ok "a closed pipe on standard output"

# Confined to some processors (taskset, a container's cpuset), the program
# starts one thread fewer than it may use to build its tables: counted
# while it waits for its first key, the tables of image 0 built.
# ThreadSanitizer starts a thread of its own once the process has a second
# one, which this count cannot tell from the program's: not counted there.
if command -v taskset >/dev/null && [ -r /proc/self/status ] && [ -z "${RIPPLE_TSAN_BUILD:-}" ]; then
  for cpus in 0 0,1; do
    expected=$(($(echo "$cpus" | tr ',' '\n' | wc -l)))
    rm -f "$work/fifo"
    mkfifo "$work/fifo"
    taskset -c "$cpus" "$ripple" --display=headless <"$work/fifo" >/dev/null 2>"$work/err" &
    pid=$!
    exec 3>"$work/fifo"
    sleep 0.5
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    printf '\033' >&3  # Esc
    exec 3>&-
    wait "$pid" || fail "taskset -c $cpus: status $?: $(cat "$work/err")"
    [ "$threads" = "$expected" ] ||
      fail "taskset -c $cpus: $threads threads while waiting, not $expected"
  done
  ok "a program confined to one or two processors starts no more threads than they take"
fi

# However many threads the environment asks for, a recording starts no
# more than it can, and keeps every picture.
mkdir "$work/many-threads"
for record in "$work/many-threads" "$work/many-threads.gif"; do
  RIPPLE_THREADS=4294967295 "$ripple" --display=headless --keys='A*20 <Esc>' --record="$record" \
    </dev/null >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "RIPPLE_THREADS=4294967295 --record=$record: status $status: $(cat "$work/err")"
done
[ "$(find "$work/many-threads" -name '*.png' | wc -l)" -eq 22 ] ||
  fail "RIPPLE_THREADS=4294967295: not the 22 pictures: $(ls -A "$work/many-threads" | wc -l)"
[ -s "$work/many-threads.gif" ] || fail "RIPPLE_THREADS=4294967295: no GIF"
rm -rf "$work/many-threads" "$work/many-threads.gif"
ok "RIPPLE_THREADS beyond any machine's processors"

# Repetitions beyond what the buffer holds cost no more than a few: once
# the sixteen keys are typed, the rest of the count is dropped at once.
for script in '@5:A*4294967296' '@0:x*18446744073709551615 <Esc>'; do
  timeout 20 "$ripple" --display=headless --keys="$script" </dev/null >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "--keys='$script': status $status: $(cat "$work/err")"
done
ok "huge repetitions of a token typed after a column end at once"

# Millions of tokens for one column are read in one go when the column
# comes; SIGTERM meanwhile ends the run before it reads the rest of the
# file. The program reads the whole file once to check it before the run,
# so the signal goes once it reads the file a second time; how far it read
# (/proc/PID/io) is followed until it ends.
yes '@5:A' | head -n 4000000 >"$work/one-column.keys"
size=$(stat -c %s "$work/one-column.keys")
bytes_read() { sed -n 's/^rchar: //p' "/proc/$1/io" 2>/dev/null; }
"$ripple" --display=headless --keys-file="$work/one-column.keys" </dev/null >/dev/null 2>"$work/err" &
pid=$!
read_at_signal=
for _ in $(seq 2000); do
  now=$(bytes_read "$pid")
  [ -z "$now" ] && break
  if [ "$now" -gt $((size + 1000000)) ]; then
    kill -s TERM "$pid"
    read_at_signal=$now
    break
  fi
  sleep 0.005
done
last_read=$read_at_signal
while now=$(bytes_read "$pid") && [ -n "$now" ]; do
  last_read=$now
  sleep 0.005
done
wait "$pid"
status=$?
if [ -z "$read_at_signal" ]; then
  echo "skipped: SIGTERM among one column's tokens (the run could not be followed in /proc)"
else
  [ "$status" -eq 143 ] || fail "SIGTERM among one column's tokens: status $status: $(cat "$work/err")"
  [ $((last_read - read_at_signal)) -le 1000000 ] ||
    fail "SIGTERM among one column's tokens: $((last_read - read_at_signal)) bytes more read after it"
  ok "SIGTERM among the tokens of one column ends the run at once"
fi
rm -f "$work/one-column.keys"

# What a message quotes of a key file or the environment reaches the
# terminal with its control bytes escaped, on one line, whole past a NUL.
esc=$(printf '\033')
bel=$(printf '\007')
printf 'A \033]0;PWNED\007 <Esc>\n' >"$work/escape.keys"
printf 'A B\000C <Esc>\n' >"$work/nul.keys"
for keys in escape nul; do
  "$ripple" --display=headless --keys-file="$work/$keys.keys" </dev/null >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "a key file with control bytes ($keys): status $status"
  [ "$(lines "$work/err")" -eq 1 ] || fail "a key file with control bytes ($keys): not one line"
  grep -q "[$esc$bel]" "$work/err" && fail "a key file's control bytes reached the terminal"
done
grep -qF 'key script token "\x1B]0;PWNED\x07": ' "$work/err.escape" 2>/dev/null ||
  "$ripple" --display=headless --keys-file="$work/escape.keys" </dev/null 2>&1 >/dev/null |
  grep -qF 'key script token "\x1B]0;PWNED\x07": ' || fail "the escape sequence is not quoted escaped"
"$ripple" --display=headless --keys-file="$work/nul.keys" </dev/null 2>&1 >/dev/null |
  grep -qF 'key script token "B\x00C": ' || fail "a NUL cuts the message short"
if built window; then
  # Without leak reports in the sanitized build: SDL's D-Bus connection
  # keeps memory to the end, and the message must stay one line.
  DISPLAY="${esc}]0;PWNED${bel}" SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    timeout 10 "$ripple" --display=window \
    </dev/null >/dev/null 2>"$work/err"
  [ "$(lines "$work/err")" -eq 1 ] || fail "a DISPLAY of control bytes: not one line: $(cat -v "$work/err")"
  grep -q "[$esc$bel]" "$work/err" && fail "the DISPLAY value's control bytes reached the terminal"
fi
ok "control bytes in messages are escaped"

# A key file that is all one token, megabytes long, is refused in one line
# without being read to its end.
head -c 5000000 /dev/zero | tr '\0' 'q' >"$work/one-token.keys"
"$ripple" --display=headless --keys-file="$work/one-token.keys" </dev/null >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "a 5 MB token: status $status"
[ "$(lines "$work/err")" -eq 1 ] && grep -qF ': longer than 64 KiB' "$work/err" ||
  fail "a 5 MB token: $(head -c 300 "$work/err")"
rm -f "$work/one-token.keys"
ok "a token longer than 64 KiB is refused"

# Standard output into a file that reaches the file size limit: the rest of
# the text is dropped, the run goes on, and its end says what was lost.
(
  ulimit -f 1
  exec "$ripple" --display=headless --keys="A A A A A A A A A A <Esc>" >"$work/limited" 2>"$work/err"
)
status=$?
[ "$status" -eq 1 ] || fail "output at the file size limit: status $status, not 1"
[ "$(lines "$work/err")" -eq 1 ] && grep -qx "ripple: standard output: File too large" "$work/err" ||
  fail "output at the file size limit: $(cat "$work/err")"
ok "output at the file size limit"

# 10 MB of random bytes on standard input: the first byte stops image 0
# after column 0, the rest is read and dropped, and the end of the input
# ends the run.
head -c 10000000 /dev/urandom >"$work/random"
mkdir "$work/random-run"
"$ripple" --display=headless --record="$work/random-run" <"$work/random" >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "10 MB of random input: status $status: $(cat "$work/err")"
for picture in 0000 0001; do
  "$check" stopped "$work/random-run/$picture.png" "$reference/image-00.png" >"$work/check" &&
    grep -qx "stopped after column 0" "$work/check" ||
    fail "10 MB of random input: $picture.png is not column 0 of image 0"
done
[ -e "$work/random-run/0002.png" ] && fail "10 MB of random input: more than image 0 drawn"
ok "10 MB of random input"

# Recordings that cannot be kept: one line naming the picture and the
# reason, status 1, and what was recorded before stays.
record_failure() {  # NAME REASON FOLDER FILE_SIZE_LIMIT [ripple options]
  local name=$1 reason=$2 folder=$3 limit=$4
  shift 4
  (
    ulimit -f "$limit"
    exec "$ripple" --display=headless "$@" --record="$folder" </dev/null >/dev/null 2>"$work/err"
  )
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: status $status, expected 1"
  [ "$(lines "$work/err")" -eq 1 ] || fail "$name: not one line: $(cat "$work/err")"
  grep -qF "cannot record the screen: " "$work/err" && grep -qF "$reason" "$work/err" ||
    fail "$name: \"$reason\" not in: $(cat "$work/err")"
}
# A name held by a folder cannot be replaced: the pictures before it stay,
# and nothing half written is left beside them.
mkdir -p "$work/taken/0002.png"
record_failure "a name held by a folder" "0002.png: Is a directory" "$work/taken" unlimited \
  --keys='A A A <Esc>'
[ -f "$work/taken/0001.png" ] || fail "a name held by a folder: the pictures before it are gone"
[ "$(ls -A "$work/taken" | wc -l)" -eq 3 ] ||
  fail "a name held by a folder: more than 0000.png, 0001.png and 0002.png: $(ls -A "$work/taken")"
mkdir "$work/limit"
record_failure "the file size limit" "0000.png: File too large" "$work/limit" 8 --keys='<Esc>'
[ -z "$(ls -A "$work/limit")" ] ||
  fail "the file size limit: a partial picture was left: $(ls -A "$work/limit")"
mkdir "$work/gone"
# The folder taken away once pictures are being written: a fixed delay
# loses the race on a fast machine, where a few thousand images are
# recorded in under half a second. The run stays bounded, so a program that
# went on recording could not fill the disk.
"$ripple" --display=headless --keys='A*10000 <Esc>' --record="$work/gone" \
  </dev/null >/dev/null 2>"$work/err" &
pid=$!
for _ in $(seq 200); do
  [ -e "$work/gone/0005.png" ] && break
  sleep 0.05
done
# Removed while the program is stopped: the run writes into the folder it
# opened whatever its name, so removing it while it runs is a race that rm
# may never win. Once it goes on, nothing can be made in a removed folder.
kill -s STOP "$pid"
rm -rf "$work/gone"
kill -s CONT "$pid"
wait "$pid"
status=$?
[ "$status" -eq 1 ] || fail "a folder removed mid-run: status $status, expected 1"
[ "$(lines "$work/err")" -eq 1 ] && grep -qF "No such file or directory" "$work/err" ||
  fail "a folder removed mid-run: $(cat "$work/err")"
ok "recordings that cannot be kept are reported"

# A disk that fills up mid-run keeps every picture that fits, each the
# same file as in a run with room to spare, and says so in one line with
# status 1. The pictures after the first refused one must not take its
# room: eight picture workers on one processor run far ahead of the turns,
# and on all of them they still do. Room is a small tmpfs, which only root
# can mount; its pages are what the pictures take.
mkdir "$work/small" "$work/roomy"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=2500k tmpfs "$work/small" 2>/dev/null; then
  # The room as the filesystem counts it (whole pages).
  room=$(stat -f -c '%b %S' "$work/small" | awk '{ print $1 * $2 }')
  umount "$work/small"
  "$ripple" --display=headless --keys='A*200 <Esc>' --record="$work/roomy" </dev/null >/dev/null 2>"$work/err" ||
    fail "the run with room to spare: $(cat "$work/err")"
  page=$(getconf PAGESIZE)
  fit=$(cd "$work/roomy" && ls | xargs stat -c %s |
    awk -v page="$page" -v room="$room" \
      '{ used += int(($1 + page - 1) / page) * page; if (used > room) exit; n++ } END { print n + 0 }')
  for cpus in 0 all; do
    mount -t tmpfs -o size=2500k tmpfs "$work/small" || stop "cannot mount the tmpfs again"
    confine=(taskset -c 0)
    [ "$cpus" = all ] && confine=()
    RIPPLE_THREADS=8 "${confine[@]}" "$ripple" --display=headless --keys='A*200 <Esc>' \
      --record="$work/small" </dev/null >/dev/null 2>"$work/err"
    status=$?
    name="a disk that fills up (processors: $cpus)"
    [ "$status" -eq 1 ] || fail "$name: status $status, expected 1"
    [ "$(lines "$work/err")" -eq 1 ] && grep -qF "No space left on device" "$work/err" ||
      fail "$name: $(cat "$work/err")"
    kept=$(ls "$work/small" | wc -l)
    [ "$kept" -eq "$fit" ] || fail "$name: $kept pictures kept of the $fit that fit"
    [ -z "$(ls -A "$work/small" | grep '^\.')" ] ||
      fail "$name: hidden files left: $(ls -A "$work/small" | grep '^\.')"
    for picture in "$work"/small/*.png; do
      cmp -s "$picture" "$work/roomy/$(basename "$picture")" ||
        fail "$name: $(basename "$picture") is not the picture of the run with room"
    done
    umount "$work/small"
  done
  ok "a disk that fills up keeps every picture that fits ($fit)"
else
  echo "skipped: a disk that fills up (mounting a small tmpfs needs root)"
fi
rm -rf "$work/small" "$work/roomy"

# Names planted in the record folder before the run: a link is replaced by
# the picture, never written through, and a FIFO never blocks the writer.
mkdir "$work/planted"
echo "not to be touched" >"$work/outside"
ln -s "$work/outside" "$work/planted/0001.png"
mkfifo "$work/planted/0000.png"
timeout 20 "$ripple" --display=headless --keys='A <Esc>' --record="$work/planted" \
  </dev/null >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "planted names: status $status: $(cat "$work/err")"
[ "$(cat "$work/outside")" = "not to be touched" ] || fail "planted names: the link was followed"
for picture in 0000 0001 0002; do
  [ -f "$work/planted/$picture.png" ] && [ ! -L "$work/planted/$picture.png" ] ||
    fail "planted names: $picture.png is not a picture of its own"
done
"$check" match "$work/planted/0001.png" "$reference/image-01.png" >/dev/null 2>&1 ||
  fail "planted names: 0001.png is not image 1"
[ "$(ls -A "$work/planted" | wc -l)" -eq 3 ] ||
  fail "planted names: files left beside the pictures: $(ls -A "$work/planted")"
ok "links and FIFOs in the record folder are replaced"

# wait_for_picture FOLDER NAME: until the recording has put NAME in place.
wait_for_picture() {
  for _ in $(seq 200); do
    [ -e "$1/$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# The place of a recording is taken for the run: a second recording into
# the same folder, or into the same GIF, is refused in one line with status
# 2 before it draws, while GIFs of other names go beside it.
for place in "$work/shared" "$work/shared.gif"; do
  rm -rf "$work/shared" "$work/shared.gif" "$work/other.gif"
  mkdir "$work/shared"
  "$ripple" --display=headless --keys='A*1000000 <Esc>' --record="$place" --pace=1000000 \
    </dev/null >/dev/null 2>"$work/err" &
  pid=$!
  case $place in
    *.gif) for _ in $(seq 100); do ls -A "$work" | grep -q '^\.shared\.gif\..*\.part$' && break; sleep 0.05; done ;;
    *) wait_for_picture "$place" 0001.png || fail "$place: the first recording did not start" ;;
  esac
  "$ripple" --display=headless --keys='A A' --record="$place" </dev/null >/dev/null 2>"$work/second-err"
  status=$?
  [ "$status" -eq 2 ] || fail "a second recording into $place: status $status, not 2"
  [ "$(lines "$work/second-err")" -eq 1 ] &&
    grep -qF "ripple: --record: $place: another recording is being made there" "$work/second-err" ||
    fail "a second recording into $place: $(cat "$work/second-err")"
  "$ripple" --display=headless --keys='A' --record="$work/other.gif" </dev/null >/dev/null 2>&1 ||
    fail "a GIF of another name beside $place: status $?"
  kill -s TERM "$pid"
  wait "$pid"
  [ -z "$(ls -A "$work" | grep '\.part$\|\.lock$')" ] || fail "$place: files left: $(ls -A "$work")"
done
rm -rf "$work/shared" "$work/shared.gif" "$work/other.gif"
ok "a second recording into the same place is refused"

# A folder moved away during the recording and another made in its place
# (mv rec rec.old; mkdir rec): the pictures go on into the folder the run
# opened, the new one is left alone, and no temporary file is left.
for record in "$work/moving" "$work/moving/run.gif"; do
  rm -rf "$work/moving" "$work/moving.old"
  mkdir "$work/moving"
  "$ripple" --display=headless --keys='A*1000000 <Esc>' --record="$record" \
    </dev/null >/dev/null 2>"$work/err" &
  pid=$!
  case $record in
    *.gif) sleep 0.5 ;;
    *) wait_for_picture "$record" 0005.png || fail "$record: the recording did not start" ;;
  esac
  mv "$work/moving" "$work/moving.old"
  mkdir "$work/moving"
  sleep 0.3
  kill -s TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 143 ] || fail "$record moved away: status $status: $(cat "$work/err")"
  [ -z "$(ls -A "$work/moving")" ] || fail "$record moved away: the new folder was written: $(ls -A "$work/moving" | head -n 3)"
  [ -z "$(ls -A "$work/moving.old" | grep '^\.')" ] ||
    fail "$record moved away: hidden files left: $(ls -A "$work/moving.old" | grep '^\.')"
done
[ -s "$work/moving.old/run.gif" ] || fail "a GIF's folder moved away: the GIF is not in it"
rm -rf "$work/moving" "$work/moving.old"
ok "a recording folder moved away mid-run keeps its pictures"

# A run killed outright leaves its temporary files; the next recording into
# that place removes those of processes that no longer exist, and no other.
sh -c 'exit 0' &
dead=$!
wait "$dead"
mkdir "$work/killed"
: >"$work/killed/.0007.png.$dead.3.part"
: >"$work/killed/.0007.png.$$.4.part"  # this script's: a live process
: >"$work/.killed.gif.$dead.1.part"
"$ripple" --display=headless --keys='A*1000000 <Esc>' --record="$work/killed" </dev/null >/dev/null 2>&1 &
pid=$!
wait_for_picture "$work/killed" 0005.png
kill -s KILL "$pid"
wait "$pid" 2>/dev/null
"$ripple" --display=headless --keys='A' --record="$work/killed" </dev/null >/dev/null 2>"$work/err" ||
  fail "the run after a killed one: $(cat "$work/err")"
[ "$(ls -A "$work/killed" | grep '^\.')" = ".0007.png.$$.4.part" ] ||
  fail "after a killed run: hidden files: $(ls -A "$work/killed" | grep '^\.')"
"$ripple" --display=headless --keys='A' --record="$work/killed.gif" </dev/null >/dev/null 2>"$work/err" ||
  fail "the GIF after a killed run: $(cat "$work/err")"
[ -e "$work/.killed.gif.$dead.1.part" ] && fail "the GIF's stale temporary file was left"
rm -rf "$work/killed" "$work/killed.gif"
ok "temporary files of killed runs are removed by the next recording"

# No display at all, without forcing SDL's choice of driver: the window and
# the automatic choice both say so in one line, with status 1, and never
# run unseen.
# Without a window built, auto only has the terminal to try.
tried=auto
built window && tried="window auto"
# setsid: no controlling terminal either, also when the suite runs from one.
for display in $tried; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
    setsid -w timeout 10 "$ripple" --display="$display" </dev/null >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--display=$display without a display: status $status, expected 1"
  [ "$(lines "$work/err")" -eq 1 ] || fail "--display=$display without a display: $(cat "$work/err")"
  ! built window || grep -qF "DISPLAY" "$work/err" ||
    fail "--display=$display without a display: $(cat "$work/err")"
done
grep -qF -- "--display=headless" "$work/err" || fail "auto does not name the headless display"
ok "no display"

[ "$failures" -eq 0 ] || exit 1
