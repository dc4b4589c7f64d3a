# Sourced by the end-to-end scripts: how a check reports.
#   fail WHAT   one failure, said at once; the script goes on
#   ok WHAT     says so when nothing failed since the last ok
#   lines FILE  the number of lines in FILE
# The script ends with [ "$failures" -eq 0 ].
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
reported=0
ok() {
  [ "$failures" -eq "$reported" ] && echo "ok: $*"
  reported=$failures
}
lines() { wc -l <"$1" | tr -d ' '; }
