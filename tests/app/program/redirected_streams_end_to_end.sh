#!/usr/bin/env bash
# The program as scripts, loops and cron jobs run it: standard input a pipe
# that --keys must leave alone, standard output a full file or a pipe that
# nobody reads, and termination signals while that output waits.
#
#   redirected_streams_end_to_end.sh RIPPLE
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
ripple=$(absolute "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"
cd "$work" || exit 1
pictures() { find "$1" -name '[0-9][0-9][0-9][0-9].png' | wc -l | tr -d ' '; }

# ends_within SECONDS PID: true once the process has gone, false when it is
# still there after that long. Polls, so a quick end is seen at once.
ends_within() {
  local tenths=$(($1 * 10))
  while [ "$tenths" -gt 0 ]; do
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.1
    tenths=$((tenths - 1))
  done
  return 1
}

# With --keys the script is the whole keyboard: a pipe on standard input
# is neither read nor waited for. Image 0, three A's and the end of the
# script make five pictures.
mkdir "$work/piped-keys"
echo | "$ripple" --display=headless --keys='A A A' --record="$work/piped-keys" >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "--keys with a pipe on standard input: status $status: $(cat "$work/err")"
[ "$(pictures "$work/piped-keys")" -eq 5 ] ||
  fail "--keys with a pipe on standard input: $(pictures "$work/piped-keys") pictures, not 5"
# A loop reading its own input runs the program once per line, and the
# program takes none of the lines.
printf 'one\ntwo\nthree\n' | while read -r word; do
  "$ripple" --display=headless --keys='A A' >/dev/null 2>&1
  echo "$word"
done >"$work/loop"
[ "$(cat "$work/loop")" = "$(printf 'one\ntwo\nthree')" ] ||
  fail "a read loop around the program lost lines: $(cat "$work/loop")"
# A pipe that never closes does not keep the run waiting.
rm -f "$work/open-pipe"
mkfifo "$work/open-pipe"
exec 3<>"$work/open-pipe"
"$ripple" --display=headless --keys=A <&3 >/dev/null 2>"$work/err" &
pid=$!
if ends_within 20 "$pid"; then
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "--keys with a pipe that stays open: status $status: $(cat "$work/err")"
else
  fail "--keys with a pipe that stays open: still running after 20 s"
  kill -KILL "$pid"
  wait "$pid"
fi
exec 3>&-
ok "--keys leaves standard input alone"

# The headless display without keys says what standard input was taken for.
"$ripple" --display=headless </dev/null >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "headless with /dev/null as input: status $status, not 2"
[ "$(lines "$work/err")" -eq 1 ] && grep -qF "/dev/null" "$work/err" &&
  grep -qF -- "--keys=SCRIPT" "$work/err" && grep -qF "file or a pipe" "$work/err" ||
  fail "headless with /dev/null as input: $(cat "$work/err")"
ok "the report of a headless run without keys"

# Output that is lost ends the run with status 1 and one line naming the
# cause, once the run is over; a reader that goes away stays quiet.
for option in --help --version; do
  "$ripple" "$option" >/dev/full 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$option into /dev/full: status $status, not 1"
  grep -qx "ripple: standard output: No space left on device" "$work/err" ||
    fail "$option into /dev/full: $(cat "$work/err")"
done
"$ripple" --display=headless --keys='A A <Esc>' </dev/null 2>"$work/err" | head -c 5 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "a reader that goes away: status $status"
[ -s "$work/err" ] && fail "a reader that goes away: $(cat "$work/err")"
ok "lost output is reported"

# Standard output a pipe that is opened but never read: once it is full
# the program waits in its write, and SIGTERM still ends it within a
# second, by that signal, with the last screen recorded.
many_images=$(for _ in $(seq 3000); do printf 'A '; done)
rm -f "$work/unread"
mkfifo "$work/unread"
exec 4<>"$work/unread"
mkdir "$work/blocked"
"$ripple" --display=headless --keys="$many_images<Esc>" --record="$work/blocked" \
  </dev/null >&4 2>"$work/err" &
pid=$!
# Waits until the write is the one thing the program does; where the
# kernel does not tell, the pipe is full long before this gives up.
for _ in $(seq 100); do
  case $(cat "/proc/$pid/wchan" 2>/dev/null) in *pipe_write*) break ;; esac
  sleep 0.1
done
kill -TERM "$pid"
if ends_within 10 "$pid"; then
  wait "$pid"
  status=$?
  [ "$status" -eq 143 ] || fail "SIGTERM while output waits: status $status, not 143"
  [ -s "$work/err" ] && fail "SIGTERM while output waits printed: $(cat "$work/err")"
  [ "$(pictures "$work/blocked")" -ge 1 ] || fail "SIGTERM while output waits: nothing recorded"
else
  fail "SIGTERM while output waits: still running 10 s later"
  kill -KILL "$pid"
  wait "$pid"
fi
exec 4>&-
ok "SIGTERM while standard output waits"

[ "$failures" -eq 0 ] || exit 1
