#!/bin/sh
# The README's commands as a newcomer pastes them, in order, into a fresh
# copy of the tree: the set-up command that builds and runs the program
# (`tools/bootstrap run`), then every command of the "Running it" block.
# Under a virtual X server a command that opens a window gets its picture
# and then Esc; each must end with status 0 and print nothing on standard
# error but the first build's line, and the recording one must leave its
# pictures. Nothing is linked or built for the commands: they find what
# the set-up command made.
#
#   readme_commands_end_to_end.sh SOURCE_DIR
set -u
source_dir=$1
readme=$source_dir/README.md

. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/xvfb.sh"
require_tools xdotool timeout
work=$(mktemp -d)
command_pid=
finish() {
  [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap finish EXIT

# The tree as a clone has it: the files under version control and those
# about to be, as they stand in the checkout, without what git ignores (the
# builds); a tree without .git: all of it but the builds.
clone=$work/clone
mkdir "$clone"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 tar --ignore-failed-read -cf - 2>/dev/null) | tar -C "$clone" -xf -
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./tests/web/node_modules -cf - . |
    tar -C "$clone" -xf -
fi
[ -x "$clone/tools/bootstrap" ] || {
  echo "FAIL: the copy of $source_dir has no tools/bootstrap"
  exit 1
}

# block HEADING: the indented lines after the heading, up to the first line
# of prose.
block() {
  awk -v heading="$1" '$0 == heading { inside = 1; next }
       inside && /^    / { sub(/^    /, ""); print; started = 1; next }
       inside && started && /[^ ]/ { exit }' "$readme"
}
block "## Set-up on Debian 12" | head -n 1 >"$work/commands"
[ "$(cat "$work/commands")" = "tools/bootstrap run" ] || {
  echo "FAIL: the set-up does not start with tools/bootstrap run: $(cat "$work/commands")"
  exit 1
}
block "## Running it" >>"$work/commands"
[ "$(wc -l <"$work/commands")" -ge 4 ] || {
  echo "FAIL: no commands found under \"## Running it\" in $readme"
  exit 1
}
grep -q 'mkdir' "$work/commands" || fail "the recording example does not make its folder"

# Every preset of CMakePresets.json is named, as the README lists them.
for preset in $(sed -n 's/^ *"name": "\([a-z0-9-]*\)",*$/\1/p' "$source_dir/CMakePresets.json" |
  sort -u); do
  grep -qF "\`$preset\`" "$readme" || fail "the README does not name the preset $preset"
done

start_xvfb 1280x1024 || exit 1
unset WAYLAND_DISPLAY

n=0
while IFS= read -r line; do
  n=$((n + 1))
  # Keyboard and screen as a person at a terminal has them: nothing is
  # redirected from or to a file.
  (cd "$clone" && exec sh -c "$line") </dev/null >/dev/null 2>"$work/err" &
  command_pid=$!
  # Until the command ends by itself, or its window shows and takes Esc;
  # the first command builds the program first.
  tries=0
  limit=200
  [ "$n" -eq 1 ] && limit=9000
  while kill -0 "$command_pid" 2>/dev/null; do
    window=$(xdotool search --class '^ripple$' 2>/dev/null | head -n 1)
    if [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null; then
      sleep 0.5
      xdotool key --window "$window" Escape 2>/dev/null
    fi
    tries=$((tries + 1))
    [ $tries -gt $limit ] && {
      fail "$line: did not end"
      kill "$command_pid"
      break
    }
    sleep 0.1
  done
  wait "$command_pid"
  status=$?
  command_pid=
  [ "$status" -eq 0 ] || fail "$line: status $status: $(cat "$work/err")"
  if [ "$n" -eq 1 ]; then
    # The first build says so, in one line, before it starts.
    grep -v "^building ripple… (about a minute on a laptop)$" "$work/err" >"$work/err.rest"
    mv "$work/err.rest" "$work/err"
  fi
  [ -s "$work/err" ] && fail "$line: printed on standard error: $(cat "$work/err")"
  case $line in
    *--record=shots*)
      for picture in 0000 0001 0002 0003; do
        [ -f "$clone/shots/$picture.png" ] || fail "$line: no shots/$picture.png"
      done
      ;;
  esac
  [ "$failures" -eq 0 ] || break
  echo "ok: $line"
done <"$work/commands"

[ "$failures" -eq 0 ]
