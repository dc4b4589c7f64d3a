#!/bin/sh
# Every command of the README's "Running it" block, pasted as it stands
# into a shell in a scratch folder whose build/ripple is the program built:
# a command that opens a window gets its picture and then Esc, under a
# virtual X server; each must end with status 0 and print nothing on
# standard error, and the recording one must leave its pictures.
#
#   readme_commands_end_to_end.sh README.md RIPPLE
set -u
readme=$1
ripple=$2
case $ripple in /*) ;; *) ripple=$PWD/$ripple ;; esac

for tool in Xvfb xdotool timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is not installed (tools/bootstrap installs it)"
    exit 1
  fi
done
work=$(mktemp -d)
xvfb_pid=
command_pid=
finish() {
  [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The block: the indented lines after the heading, up to the first line of
# prose.
awk '/^## Running it$/ { inside = 1; next }
     inside && /^    / { sub(/^    /, ""); print; started = 1; next }
     inside && started && /[^ ]/ { exit }' "$readme" >"$work/commands"
[ "$(wc -l <"$work/commands")" -ge 3 ] || {
  echo "FAIL: no commands found under \"## Running it\" in $readme"
  exit 1
}
grep -q 'mkdir' "$work/commands" || fail "the recording example does not make its folder"

# -noreset: by default the server resets as its last client leaves, and a
# program started in that moment finds no server to answer it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
while [ ! -s "$work/display" ]; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY

n=0
while IFS= read -r line; do
  n=$((n + 1))
  scratch="$work/scratch-$n"
  mkdir -p "$scratch/build"
  ln -s "$ripple" "$scratch/build/ripple"
  # Keyboard and screen as a person at a terminal has them: nothing is
  # redirected from or to a file.
  (cd "$scratch" && exec sh -c "$line") </dev/null >/dev/null 2>"$work/err" &
  command_pid=$!
  # Until the command ends by itself, or its window shows and takes Esc.
  tries=0
  while kill -0 "$command_pid" 2>/dev/null; do
    window=$(xdotool search --class '^ripple$' 2>/dev/null | head -n 1)
    if [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null; then
      sleep 0.5
      xdotool key --window "$window" Escape 2>/dev/null
    fi
    tries=$((tries + 1))
    [ $tries -gt 200 ] && { fail "$line: did not end"; kill "$command_pid"; break; }
    sleep 0.1
  done
  wait "$command_pid"
  status=$?
  command_pid=
  [ "$status" -eq 0 ] || fail "$line: status $status: $(cat "$work/err")"
  [ -s "$work/err" ] && fail "$line: printed on standard error: $(cat "$work/err")"
  case $line in
    *--record=shots*)
      for picture in 0000 0001 0002 0003; do
        [ -f "$scratch/shots/$picture.png" ] || fail "$line: no shots/$picture.png"
      done
      ;;
  esac
  echo "ok: $line"
done <"$work/commands"

[ "$failures" -eq 0 ] || exit 1
