#!/bin/bash
# The bash completion as bash calls it: the words of a command line split
# the way bash splits them (at blanks and at '='), the completion function
# run, and what it offers compared with what --help says.
#
#   completion_test.sh RIPPLE COMPLETION_FILE
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
ripple=$(absolute "$1")
completion=$(absolute "$2")

framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || {
  echo "skip: bash-completion is not installed"
  exit 77
}
# shellcheck source=/dev/null
. "$framework"
# shellcheck source=/dev/null
. "$completion"
# Outside an interactive completion compopt refuses to run; what it would
# switch is not what is checked here.
compopt() { :; }

. "$(dirname "$0")/../app/program/checks.sh"

# offered LINE: what completing at the end of LINE offers, sorted, one a line.
offered() {
  local line=$1 word
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  for word in $(sed 's/=/ = /g' <<<"$line"); do COMP_WORDS+=("$word"); done
  [[ $line == *" " || $line == *"=" ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _ripple "$ripple" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}
# expect LINE EXPECTED...: completing LINE offers exactly EXPECTED.
expect() {
  local line=$1 got want
  shift
  got=$(offered "$line")
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
  [ "$got" = "$want" ] || fail "\"$line\" offers [$(echo $got)], not [$(echo $want)]"
}

# Every option of --help, in the form it is typed: valued ones end in '='.
mapfile -t options < <("$ripple" --help | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z-]*\)\(=\{0,1\}\).*/\2\3/p' | sort -u)
[ ${#options[@]} -ge 5 ] || fail "--help names only ${#options[@]} options"
expect "ripple " "${options[@]}"
expect "ripple --disp" --display=
expect "ripple --display=" auto window terminal headless
expect "ripple --display=t" terminal

# An option already given is not offered again.
mapfile -t rest < <(printf '%s\n' "${options[@]}" | grep -vx -e --fullscreen -e --display=)
expect "ripple --fullscreen --display=window " "${rest[@]}"

# --record takes a folder or a GIF: folders and .gif files are offered,
# other files are not.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shots" "$work/shows"
touch "$work/shot.png" "$work/short.gif"
cd "$work" || exit 1
expect "ripple --record=sh" short.gif shots shows
expect "ripple --scale=" fit

[ "$failures" -eq 0 ] || exit 1
echo "ok: the completion offers the options of --help and their values"
