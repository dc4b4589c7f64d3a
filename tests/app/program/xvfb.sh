# Sourced by the end-to-end scripts that open windows: a virtual X server of
# the script's own, on a display number it picks free, so that scripts run
# side by side never meet; and, where asked, a window manager on it.
#   start_xvfb WxH          starts the server with a screen of WxH and
#                           exports DISPLAY; says why and returns 1 when it
#                           cannot
#   start_window_manager    openbox on it, returning once it shows windows
#   stop_window_manager     ends openbox
#   stop_xvfb               ends both (nothing when none was started)
#   focus_window WINDOW     gives WINDOW the keyboard focus, once it can take it
xvfb_pid=
xvfb_dir=
window_manager_pid=
start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || {
    echo "FAIL: Xvfb is not installed (tools/bootstrap installs it)"
    return 1
  }
  xvfb_dir=$(mktemp -d)
  # -noreset: by default the server resets as its last client leaves, and
  # a program started in that moment finds no server to answer it.
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$xvfb_dir/display" \
    2>"$xvfb_dir/log" &
  xvfb_pid=$!
  xvfb_tries=0
  while [ ! -s "$xvfb_dir/display" ]; do
    xvfb_tries=$((xvfb_tries + 1))
    if [ $xvfb_tries -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "FAIL: Xvfb did not start: $(cat "$xvfb_dir/log")"
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=:$(cat "$xvfb_dir/display")
  export DISPLAY
}
start_window_manager() {
  command -v openbox >/dev/null 2>&1 || {
    echo "FAIL: openbox is not installed (tools/bootstrap installs it)"
    return 1
  }
  command -v xclock >/dev/null 2>&1 || {
    echo "FAIL: xclock is not installed (tools/bootstrap installs x11-apps)"
    return 1
  }
  # In a new home folder openbox has been seen, now and then, to take the
  # screen and then show no window at all: it is started once more then.
  for xvfb_start in 1 2; do
    openbox --sm-disable >"$xvfb_dir/openbox.log" 2>&1 &
    window_manager_pid=$!
    # A window manager says it is there by _NET_SUPPORTING_WM_CHECK on the
    # root window.
    xvfb_tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      xvfb_tries=$((xvfb_tries + 1))
      if [ $xvfb_tries -gt 100 ]; then
        echo "FAIL: openbox did not start: $(cat "$xvfb_dir/openbox.log")"
        return 1
      fi
      sleep 0.1
    done
    # It sets that property early in its start, and may take a while yet
    # before it frames and shows a new window: a small window of its own
    # is shown before the caller's.
    xclock -geometry 16x16+0+0 >/dev/null 2>&1 &
    xvfb_probe_pid=$!
    if timeout 30 xdotool search --sync --onlyvisible --class '^XClock$' >/dev/null 2>&1; then
      kill "$xvfb_probe_pid" 2>/dev/null
      wait "$xvfb_probe_pid" 2>/dev/null
      # Gone from the screen too, so that no search of the caller's finds it.
      xvfb_tries=0
      while xdotool search --onlyvisible --class '^XClock$' >/dev/null 2>&1; do
        xvfb_tries=$((xvfb_tries + 1))
        [ $xvfb_tries -gt 50 ] && break
        sleep 0.1
      done
      return 0
    fi
    kill "$xvfb_probe_pid" 2>/dev/null
    wait "$xvfb_probe_pid" 2>/dev/null
    stop_window_manager
  done
  echo "FAIL: openbox shows no window, started twice: $(cat "$xvfb_dir/openbox.log")"
  return 1
}
stop_window_manager() {
  if [ -n "$window_manager_pid" ]; then
    kill "$window_manager_pid" 2>/dev/null
    wait "$window_manager_pid" 2>/dev/null
  fi
  window_manager_pid=
}
stop_xvfb() {
  stop_window_manager
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  xvfb_pid=
  [ -n "$xvfb_dir" ] && rm -rf "$xvfb_dir"
  xvfb_dir=
}
focus_window() {
  # A window manager maps a new window only once it has framed it, and an
  # unmapped window cannot take the focus: a search finds the window before
  # that, so the focus is asked for again until the window is shown.
  xvfb_tries=0
  until xdotool windowfocus --sync "$1" 2>/dev/null; do
    xvfb_tries=$((xvfb_tries + 1))
    [ $xvfb_tries -gt 50 ] && return 1
    sleep 0.1
  done
}
