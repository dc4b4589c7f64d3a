#!/bin/sh
# The window and the terminal as modules the program loads: a program whose
# folder holds no module still lists them, runs headless, and reports a
# missing module as a display that does not open, in one line naming the
# package that installs it; a module that is there but does not load, with
# the loader's reason; with its modules beside it, the program loads them.
#
#   display_modules_end_to_end.sh RIPPLE "MODULE..." [NO_DISPLAY OTHER_INTERFACE]
#
# NO_DISPLAY and OTHER_INTERFACE are modules to be refused: one whose entry
# gives no display, one of another interface version.
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
ripple=$(absolute "$1")
modules=$2
no_display=${3:-}
other_interface=${4:-}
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

# Each display names its own library: two modules are never taken for one.
if [ "$(echo $modules | wc -w)" -eq 2 ]; then
  "$ripple" --version >"$work/version"
  grep -q '^SDL ' "$work/version" && grep -qi 'chafa' "$work/version" ||
    fail "--version with both modules: $(cat "$work/version")"
fi

# Modules the program must not load, each refused in one line that names
# the module, with status 1: one that others could have replaced, one cut
# short, one for another machine, one that gives no display or was built
# for another version of the program.
module=$(echo $modules | cut -d' ' -f1)
if [ -n "$module" ]; then
  name=${module%.so}
  name=${name#ripple_}
  trust=$work/trust
  # refused WHAT REASON: the program in $trust with the module there as it
  # is now says REASON about it.
  refused() {
    "$trust/ripple" --display="$name" </dev/null >/dev/null 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$1: status $status, not 1: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "$trust/$module: $2" "$work/err" ||
      fail "$1: $(cat "$work/err")"
  }
  fresh() {
    rm -rf "$trust"
    mkdir "$trust"
    chmod 755 "$trust"
    cp "$ripple" "$trust/ripple"
    cp "$built/$module" "$trust/$module"
    chmod 755 "$trust/$module"
  }
  fresh
  chmod g+w "$trust/$module"
  refused "a module its group may write" "is writable by others than its owner; refused"
  chmod g-w,o+w "$trust/$module"
  refused "a module anyone may write" "is writable by others than its owner; refused"
  fresh
  chmod o+w "$trust"
  refused "a module in a folder anyone may write" \
    "its folder is writable by others than its owner; refused"
  if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    fresh
    chown nobody "$trust/$module"
    refused "a module of another user" "belongs to another user; refused"
  fi
  size=$(wc -c <"$built/$module")
  for cut in 63 64 1000 4096 $((size / 2)) $((size - 100)); do
    fresh
    head -c "$cut" "$built/$module" >"$trust/$module"
    case $cut in
      63) refused "a module of $cut bytes" "not a shared library" ;;
      *) refused "a module cut to $cut of $size bytes" "cut short (a truncated file)" ;;
    esac
  done
  # An arm64 library, and a 32-bit one: the ELF header's machine and class.
  fresh
  printf '\267\000' | dd of="$trust/$module" bs=1 seek=18 conv=notrunc 2>/dev/null
  refused "a module for another machine" "a library for arm64, not for"
  fresh
  printf '\001' | dd of="$trust/$module" bs=1 seek=4 conv=notrunc 2>/dev/null
  refused "a 32-bit module" "a 32-bit library, for another machine"
  if [ -n "$no_display" ]; then
    fresh
    cp "$no_display" "$trust/$module"
    refused "a module that gives no display" "its ripple_display_module gives no display"
    cp "$other_interface" "$trust/$module"
    refused "a module of another version" "a module of interface 99, not 2"
  fi
  rm -rf "$trust"
  ok "modules that could be replaced, are cut short, for another machine or version are refused"
fi

[ "$failures" -eq 0 ] || exit 1
