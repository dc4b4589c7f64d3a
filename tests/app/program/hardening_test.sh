#!/bin/sh
# The program and its modules as the release build hardens them: a stack
# protector, checked C library calls, a read-only GOT bound at load.
#
#   hardening_test.sh FILE...
set -u
. "$(dirname "$0")/checks.sh"
command -v readelf >/dev/null 2>&1 || {
  echo "FAIL: readelf is not installed (binutils comes with g++)"
  exit 1
}
for file in "$@"; do
  name=$(basename "$file")
  readelf -lW "$file" | grep -q GNU_RELRO || fail "$name: no RELRO segment"
  readelf -dW "$file" | grep -Eq '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' ||
    fail "$name: symbols are not bound at load (no BIND_NOW)"
  symbols=$(readelf -sW --dyn-syms "$file")
  echo "$symbols" | grep -q '__stack_chk_fail' || fail "$name: no stack protector"
  echo "$symbols" | grep -Eq '__[a-z_]+_chk(@|$| )' || fail "$name: no checked C library call (_FORTIFY_SOURCE)"
  ok "$name is hardened"
done
[ "$failures" -eq 0 ]
