#!/bin/sh
# The manual and the README name every option of --help and every RIPPLE_
# variable the program reads, and no other: an option or a variable added,
# renamed or dropped in the code must be so in the docs too.
#
#   docs_name_every_option.sh RIPPLE SOURCE_DIR
#
# The program's variables are those the sources read with getenv. The
# README also names the variables and options of the build and of
# tools/bootstrap; a RIPPLE_ name there is stale unless the program, the
# build or the tools read it.
set -u
ripple=$1
source=$2
manual=$source/docs/ripple.1
readme=$source/README.md

. "$(dirname "$0")/../app/program/checks.sh"
skip_without groff
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options, long and short, as --help lists them.
"$ripple" --help | sed -n 's/^  \(-[^ ].*\)/\1/p' | sed 's/  .*//' | tr ',' '\n' |
  sed 's/^ *//; s/\[.*//; s/=.*//; /^$/d' | sort -u >"$work/options"
[ "$(wc -l <"$work/options")" -ge 10 ] || fail "--help lists only $(wc -l <"$work/options") options"

# The variables the program reads.
grep -rhoE 'getenv\("RIPPLE_[A-Z0-9_]+"\)' "$source/src" | sed 's/.*"\(.*\)".*/\1/' |
  sort -u >"$work/variables"
[ -s "$work/variables" ] || fail "no RIPPLE_ variable found in the sources"

# The manual as a reader sees it.
groff -man -Tascii -P-cbou "$manual" 2>/dev/null >"$work/manual"

for doc in manual readme; do
  file=$work/manual
  [ $doc = readme ] && file=$readme
  while read -r option; do
    grep -qe "$option\([^a-z-]\|\$\)" "$file" || fail "the $doc does not name $option"
  done <"$work/options"
  while read -r variable; do
    grep -qw "$variable" "$file" || fail "the $doc does not name $variable"
  done <"$work/variables"
done

# No other variable in the manual, which is the program's alone.
grep -oE 'RIPPLE_[A-Z0-9_]+' "$work/manual" | sort -u | comm -23 - "$work/variables" |
  while read -r variable; do echo "$variable"; done >"$work/manual-extra"
[ -s "$work/manual-extra" ] && fail "the manual names variables the program does not read: $(tr '\n' ' ' <"$work/manual-extra")"

# No stale variable in the README: each is read by the program, or is a
# setting of the build or of the tools.
grep -rhoE 'RIPPLE_[A-Z0-9_]+' "$source/CMakeLists.txt" "$source/CMakePresets.json" "$source/cmake" \
  "$source/tools" "$source/bench" "$source/src" 2>/dev/null | sort -u >"$work/known"
grep -oE 'RIPPLE_[A-Z0-9_]+' "$readme" | sort -u | comm -23 - "$work/known" >"$work/readme-extra"
[ -s "$work/readme-extra" ] && fail "the README names variables nothing reads: $(tr '\n' ' ' <"$work/readme-extra")"

# No stale option in the README: every option given to ripple on a command
# line (up to the end of that command), and every option the first column
# of a table lists, is one of --help.
{
  grep -E '(^|[ /])ripple ' "$readme" | sed 's/.*ripple //; s/ *\(#\|&&\|;\||\).*//'
  grep -E '^\| `-' "$readme" | cut -d'|' -f2
} | grep -oE '(^|[ `(])--?[a-zA-Z][a-z0-9-]*' | sed 's/^[ `(]//' | sort -u |
  comm -23 - "$work/options" >"$work/readme-options"
[ -s "$work/readme-options" ] && fail "the README names options ripple does not take: $(tr '\n' ' ' <"$work/readme-options")"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the manual and the README name the $(wc -l <"$work/options") options and the variables $(tr '\n' ' ' <"$work/variables")"
