#!/bin/sh
# The window and the terminal as modules the program loads: a program whose
# folder holds no module still lists them, runs headless, and reports a
# missing module as a display that does not open, in one line naming the
# package that installs it; a module that is there but does not load, with
# the loader's reason; with its modules beside it, the program loads them.
#
#   display_modules_end_to_end.sh RIPPLE "MODULE..."
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
ripple=$(absolute "$1")
modules=$2
built=$(dirname "$ripple")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

mkdir "$work/alone"
cp "$ripple" "$work/alone/ripple"
alone=$work/alone/ripple

for module in $modules; do
  [ -f "$built/$module" ] || fail "$module is not next to the program"
  library=$(ldd "$built/$module" | awk '/SDL2|chafa/ { print $1 }' | head -n 1)
  [ -n "$library" ] || fail "$module links neither SDL2 nor libchafa"
  [ -n "$library" ] && ldd "$ripple" | grep -qF "$library" && fail "the program links $library"
done
ok "the modules are next to the program, which does not link their libraries"

"$alone" --display=headless --keys='A <Esc>' >/dev/null 2>"$work/err" ||
  fail "headless without the modules: $(cat "$work/err")"
ok "a program without its modules runs headless"

for module in $modules; do
  name=${module%.so}
  name=${name#ripple_}
  "$alone" --help | grep -q -- "--display=$name " || fail "--help without $module does not list $name"
  "$alone" --display="$name" </dev/null >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--display=$name without $module: status $status, not 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] &&
    grep -q "^ripple: cannot .*: its module is not installed; install the package ripple-$name\$" \
      "$work/err" || fail "--display=$name without $module says: $(cat "$work/err")"
  "$alone" --version | grep -q "^$name: not loaded (.*install the package ripple-$name)" ||
    fail "--version without $module: $("$alone" --version)"
  # A file of that name that is no library: the loader's reason, not the package.
  mkdir -p "$work/broken"
  cp "$ripple" "$work/broken/ripple"
  echo "not a library" >"$work/broken/$module"
  "$work/broken/ripple" --display="$name" </dev/null >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--display=$name with a broken $module: status $status, not 1"
  grep -q "^ripple: cannot .*: .*$module: .*" "$work/err" && ! grep -q "install the package" "$work/err" ||
    fail "--display=$name with a broken $module says: $(cat "$work/err")"
  # Beside the program, the module loads: --version asks it for its library.
  "$ripple" --version >"$work/version" 2>"$work/err" ||
    fail "--version with $module beside the program: $(cat "$work/err")"
  grep -q "^$name: not loaded" "$work/version" &&
    fail "--version with $module beside the program: $(cat "$work/version")"
  grep -q "^ripple " "$work/version" || fail "--version says: $(cat "$work/version")"
done
ok "a missing module names its package, a module that does not load gives the loader's reason"

[ "$failures" -eq 0 ] || exit 1
