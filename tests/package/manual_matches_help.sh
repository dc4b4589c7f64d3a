#!/bin/sh
# The manual page and --help name the same options, each in the same forms
# (--display=auto, --scale=N, --fullscreen, -h and --help), and their
# synopses the same values: an option or a value added to one must be added
# to the other. The manual is compared as a reader sees it, rendered.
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

# The synopsis: the usage line of --help and the manual's SYNOPSIS give the
# same groups (--scale=N|fit, --play[=N]), each with one pair of brackets
# taken off, since the manual writes -h|--help without them.
groups() {
  tr '\n' ' ' | awk '{
    depth = 0; group = ""
    for (i = 1; i <= length($0); i++) {
      c = substr($0, i, 1)
      if (c == "[") depth++
      if (c == "]") depth--
      if (c == " " && depth == 0) {
        if (group != "" && group != "ripple" && group != "usage:") print group
        group = ""
      } else {
        group = group c
      }
    }
    if (group != "" && group != "ripple") print group
  }' | sed 's/^\[\(.*\)\]$/\1/' | sort -u
}
sed -n '1s/^usage: //p' "$work/help" | groups >"$work/usage-help"
groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  awk '/^[A-Z]/ { in_synopsis = ($0 == "SYNOPSIS"); next } in_synopsis' | groups \
  >"$work/usage-manual"
[ "$(wc -l <"$work/usage-help")" -ge 10 ] || stop "no usage line found in --help"
# same_lists WHAT HELP MANUAL: the two sorted lists agree, else what each
# alone has.
same_lists() {
  cmp -s "$2" "$3" && return
  fail "$1"
  echo "only in --help:"
  comm -23 "$2" "$3" | sed 's/^/  /'
  echo "only in the manual page:"
  comm -13 "$2" "$3" | sed 's/^/  /'
}
same_lists "the usage of --help and the manual's synopsis differ" \
  "$work/usage-help" "$work/usage-manual"
same_lists "--help and the manual page name different options" "$work/from-help" "$work/from-manual"
[ "$failures" -eq 0 ] || exit 1
echo "ok: both name $(wc -l <"$work/from-help" | tr -d ' ') options: $(tr '\n' ' ' <"$work/from-help")"
