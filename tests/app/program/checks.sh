# Sourced by the end-to-end scripts: how a check reports.
#   fail WHAT   one failure, said at once; the script goes on
#   stop WHAT   a failure after which the script cannot go on: said, and
#               the script ends with status 1
#   ok WHAT     says so when nothing failed since the last ok
#   lines FILE  the number of lines in FILE
#   require_tools TOOL...  stops when one of them is not installed
#   skip_without TOOL      ends the script as skipped (status 77) when TOOL
#                          is not installed, for a check only some systems
#                          can make
#   skip_without_pseudo_terminals  the same when the machine cannot give
#                          out pseudo-terminals (devpts is not mounted)
#   settled LOOK WHAT      sets $settled to what the command LOOK prints
#                          once two looks 0.3 s apart agree; stops with
#                          WHAT when they have not after 20 tries
# A script that has more to show with a failure (the program's standard
# error, a terminal's pane) defines failure_context, which fail calls.
# The script ends with [ "$failures" -eq 0 ].
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  if command -v failure_context >/dev/null 2>&1; then failure_context; fi
}
stop() {
  fail "$@"
  exit 1
}
reported=0
ok() {
  [ "$failures" -eq "$reported" ] && echo "ok: $*"
  reported=$failures
}
lines() { wc -l <"$1" | tr -d ' '; }
skip_without() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "skip: $1 is not installed"
  exit 77
}
skip_without_pseudo_terminals() {
  [ -c /dev/ptmx ] && grep -q ' /dev/pts devpts ' /proc/mounts 2>/dev/null && return 0
  echo "skipped: no pseudo-terminals (devpts is not mounted)"
  exit 77
}
settled() {
  settled=$($1)
  settled_tries=0
  until sleep 0.3 && settled_now=$($1) && [ "$settled_now" = "$settled" ]; do
    settled=$settled_now
    settled_tries=$((settled_tries + 1))
    [ $settled_tries -gt 20 ] && stop "$2"
  done
}
require_tools() {
  for required_tool in "$@"; do
    command -v "$required_tool" >/dev/null 2>&1 ||
      stop "$required_tool is not installed (tools/bootstrap installs it)"
  done
}
