#!/bin/sh
# The manual page and --help name the same options, each in the same forms
# (--display=auto, --scale=N, --fullscreen, -h and --help): an option added
# to one must be added to the other. The manual is compared as a reader sees it, rendered.
#
#   manual_matches_help.sh RIPPLE PAGE.1
set -u
ripple=$1
page=$2

. "$(dirname "$0")/../app/program/checks.sh"
skip_without groff
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The forms of an option's tag, one a line: "-h, --help" is -h and --help.
forms() {
  sed 's/  .*//' | tr ',' '\n' | sed 's/^ *//; /^$/d'
}

# --help: each option line starts with two blanks and the option's forms,
# separated from what it does by two blanks or more.
"$ripple" --help >"$work/help" || stop "ripple --help: status $?"
sed -n 's/^  \(-.*\)/\1/p' "$work/help" | forms | sort -u >"$work/from-help"

# The manual: the tags of the OPTIONS section, at the section's indent,
# rendered without bold or underline.
groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  awk '/^[A-Z]/ { in_options = ($0 == "OPTIONS"); next }
       in_options && /^       -/ { sub(/^       /, ""); print }' | forms | sort -u >"$work/from-manual"

[ -s "$work/from-help" ] || stop "no options found in --help"
if ! cmp -s "$work/from-help" "$work/from-manual"; then
  fail "--help and the manual page name different options"
  echo "only in --help:"
  comm -23 "$work/from-help" "$work/from-manual" | sed 's/^/  /'
  echo "only in the manual page:"
  comm -13 "$work/from-help" "$work/from-manual" | sed 's/^/  /'
  exit 1
fi
echo "ok: both name $(wc -l <"$work/from-help" | tr -d ' ') options: $(tr '\n' ' ' <"$work/from-help")"
