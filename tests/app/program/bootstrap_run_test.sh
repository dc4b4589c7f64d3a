#!/bin/sh
# tools/bootstrap run says once that it is building, on the first build
# only: a copy of the script in a scratch tree, with a cmake on the PATH
# that "builds" by writing a program that prints its arguments, is run
# twice. The packages it checks for are those the real build needed, so
# they are there.
#
#   bootstrap_run_test.sh BOOTSTRAP
set -u
bootstrap=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/tree/tools" "$work/bin"
cp "$bootstrap" "$work/tree/tools/bootstrap"
cat >"$work/bin/cmake" <<'FAKE'
#!/bin/sh
# Only the build step makes the program; the configure step does nothing.
if [ "$1" = --build ]; then
  mkdir -p build
  printf '#!/bin/sh\necho "ran: $*"\n' >build/ripple
  chmod +x build/ripple
fi
FAKE
chmod +x "$work/bin/cmake"

run() {  # NAME: runs `tools/bootstrap run --scale 2`, output in $work/NAME.*
  (cd "$work/tree" && PATH="$work/bin:$PATH" bash tools/bootstrap run --scale 2) \
    >"$work/$1.out" 2>"$work/$1.err"
  status=$?
  [ "$status" -eq 0 ] || fail "$1: status $status: $(cat "$work/$1.err")"
  [ "$(cat "$work/$1.out")" = "ran: --scale 2" ] || fail "$1: the program did not run: $(cat "$work/$1.out")"
}

run first
[ "$(cat "$work/first.err")" = "building ripple… (about a minute on a laptop)" ] ||
  fail "the first build does not say, once, that it is building: $(cat "$work/first.err")"
run second
[ -s "$work/second.err" ] && fail "a later run printed: $(cat "$work/second.err")"
[ "$failures" -eq 0 ] && echo "ok: the first build says so once, a later one says nothing"
[ "$failures" -eq 0 ]
