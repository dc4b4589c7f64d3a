#!/bin/sh
# The installed metadata under the validators the desktops and Debian use;
# a warning fails as an error does.
#
#   validate.sh desktop  FILE.desktop
#   validate.sh metainfo FILE.metainfo.xml PROJECT_VERSION
#   validate.sh tree     ROOT (an installed root, its AppStream files)
#   validate.sh manual   PAGE.1
#
# Exit 0 when valid, 1 when not, 77 (a skip) when the validator is missing.
set -u
kind=$1
file=$2

. "$(dirname "$0")/../app/program/checks.sh"

# appstream VERB PATH: appstreamcli VERB (validate a file, validate-tree an
# installed root), where every finding fails, pedantic ones included, but
# one: AppStream before 1.0 (Debian 12 has 0.16) does not know <developer>
# yet, which 1.0 asks for in place of <developer_name>; the file has both.
appstream() {
  local report findings
  report=$(appstreamcli "$1" --no-net --strict --pedantic "$2" 2>&1) && return 0
  findings=$(printf '%s\n' "$report" | grep -E '^[EWIP]: ')
  case $(appstreamcli --version | sed -n 's/.*version: *//p') in
    0.*) findings=$(printf '%s\n' "$findings" | grep -v ': unknown-tag developer$') ;;
  esac
  [ -z "$findings" ] || stop "$file: $report"
}

case $kind in
  desktop)
    skip_without desktop-file-validate
    report=$(desktop-file-validate "$file" 2>&1) || stop "$file: $report"
    # Hints are advice (two main categories, asked for on purpose).
    printf '%s\n' "$report" | grep -E ': (error|warning): ' && stop "$file: warnings above"
    ;;
  metainfo)
    skip_without appstreamcli
    appstream validate "$file"
    # The newest release named there is the one being built.
    newest=$(sed -n 's/.*<release [^>]*version="\([^"]*\)".*/\1/p' "$file" | head -n 1)
    [ "$newest" = "$3" ] || stop "$file: the newest release is \"$newest\", the project is $3"
    ;;
  tree)
    skip_without appstreamcli
    appstream validate-tree "$file"
    ;;
  manual)
    skip_without groff
    for device in ascii utf8; do
      report=$(groff -man -ww -T"$device" "$file" 2>&1 >/dev/null) || stop "$file: $report"
      [ -z "$report" ] || stop "$file: $report"
    done
    report=$(groff -man -ww -z "$file" 2>&1) || stop "$file: $report"
    [ -z "$report" ] || stop "$file: $report"
    ;;
  *)
    echo "usage: validate.sh desktop|metainfo|tree|manual FILE [VERSION]" >&2
    exit 2
    ;;
esac
echo "ok: $file"
