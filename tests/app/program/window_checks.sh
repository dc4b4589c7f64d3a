# Sourced by the end-to-end scripts that check a program's window, after
# checks.sh and xvfb.sh: what they do with it, written once. The script
# sets `check` (window_shot_check) and `reference` (the reference pictures,
# image-NN.png), keeps the program's process in `ripple_pid` and finds its
# window into `window`.
#   start_window_test             a folder of the script's own in $work; at
#                                 the end the program, if it still runs, is
#                                 ended, the X server stopped and the folder
#                                 removed. A failure shows the program's
#                                 standard error ($work/ripple.err) and the
#                                 last check (a script may say more with a
#                                 failure_context of its own)
#   find_window WHAT CRITERIA...  the first shown window that xdotool search
#                                 CRITERIA finds within 60 s, in $window;
#                                 stops, saying WHAT, when none appears
#   shot [OF]                     a screenshot of OF ($window unless given,
#                                 root for the whole screen) in
#                                 $work/shot.png
#   expect_shot MODE NN WHAT [OF] until a screenshot of OF passes
#                                 window_shot_check MODE against image NN;
#                                 says ok WHAT, or stops with the last check
#                                 once 30 s have gone or the program ended
#   expect_title TEXT [PLAIN]     until the window's UTF-8 name reads TEXT
#                                 and, where PLAIN is given, its legacy name
#                                 the ASCII PLAIN
#   wait_for_end SECONDS WHAT     until the program has ended, its status in
#                                 $status; stops, saying WHAT, after SECONDS
start_window_test() {
  work=$(mktemp -d)
  ripple_pid=
  trap end_window_test EXIT
}
end_window_test() {
  [ -n "$ripple_pid" ] && kill "$ripple_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
failure_context() {
  [ -s "$work/ripple.err" ] && sed 's/^/ripple stderr: /' "$work/ripple.err"
  [ -s "$work/check.out" ] && sed 's/^/last check: /' "$work/check.out"
}
# Only a shown window: SDL may open a first one and replace it as its
# renderer starts, and that one never takes the focus.
find_window() {
  window_what=$1
  shift
  window=$(timeout 60 xdotool search --sync --onlyvisible "$@" 2>/dev/null | head -n 1)
  [ -n "$window" ] || stop "$window_what: no window appeared"
}
shot() {
  timeout 10 import -window "${1:-$window}" "png:$work/shot.png" 2>/dev/null
}
expect_shot() {
  window_tries=0
  while :; do
    shot "${4:-$window}" && "$check" "$1" "$work/shot.png" "$reference/image-$2.png" >"$work/check.out" &&
      break
    if [ -n "$ripple_pid" ] && ! kill -0 "$ripple_pid" 2>/dev/null; then
      wait "$ripple_pid"
      stop "$3: the program ended, status $?"
    fi
    window_tries=$((window_tries + 1))
    [ $window_tries -gt 150 ] && stop "$3: not so: $(cat "$work/check.out" 2>/dev/null)"
    sleep 0.2
  done
  if [ -s "$work/check.out" ]; then
    echo "ok: $3 ($(cat "$work/check.out"))"
  else
    echo "ok: $3"
  fi
}
# xprop decodes the names in its own locale.
expect_title() {
  window_tries=0
  while :; do
    window_net=$(LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null)
    window_icccm=$(LC_ALL=C.UTF-8 xprop -id "$window" -notype WM_NAME 2>/dev/null)
    [ "$window_net" = "_NET_WM_NAME = \"$1\"" ] &&
      { [ $# -lt 2 ] || [ "$window_icccm" = "WM_NAME = \"$2\"" ]; } && break
    window_tries=$((window_tries + 1))
    [ $window_tries -gt 100 ] && stop "the title is not \"$1\"${2:+ and \"$2\"}: $window_net; $window_icccm"
    sleep 0.1
  done
  echo "ok: the title reads $1"
}
wait_for_end() {
  window_tries=0
  while kill -0 "$ripple_pid" 2>/dev/null; do
    window_tries=$((window_tries + 1))
    [ $window_tries -gt $(($1 * 10)) ] && stop "$2: the program did not end within $1 s"
    sleep 0.1
  done
  wait "$ripple_pid"
  status=$?
  ripple_pid=
}
