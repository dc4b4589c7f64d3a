#!/bin/sh
# Every relative link of the README and of docs/*.md leads somewhere: the
# file it names is in the tree, and a #fragment names a heading of the
# Markdown file it points into, as GitHub makes the fragment of a heading
# (lower case, punctuation dropped, spaces as hyphens). Addresses with a
# scheme (https:, mailto:) are left alone. A document moved or renamed,
# or a heading reworded, must take its links with it.
#
#   docs_links_resolve.sh SOURCE_DIR
set -u
source=$(cd "$1" && pwd -P)
. "$(dirname "$0")/../app/program/checks.sh"

# fragments FILE: the fragment of each heading of a Markdown file, outside
# code blocks.
fragments() {
  awk '/^```/ { code = !code; next } !code && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
    tr 'A-Z' 'a-z' | sed 's/[][!"#$%&'"'"'()*+,./:;<=>?@\\^`{|}~]//g; s/ /-/g'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
documents=0
links=0
for doc in "$source/README.md" "$source"/docs/*.md; do
  [ -f "$doc" ] || continue
  documents=$((documents + 1))
  folder=$(dirname "$doc")
  name=${doc#"$source"/}
  # The targets of inline links and images, ](TARGET), outside code
  # blocks and code spans; a title after the target is dropped.
  awk '/^```/ { code = !code; next } !code && !/^    / { gsub(/`[^`]*`/, ""); print }' "$doc" |
    grep -o '](\([^)]*\))' | sed 's/^](//; s/)$//; s/ .*//' >"$work/links"
  while IFS= read -r target; do
    links=$((links + 1))
    case $target in
      *:*) continue ;;
    esac
    path=${target%%#*}
    fragment=
    case $target in
      *'#'*) fragment=${target#*#} ;;
    esac
    if [ -z "$path" ]; then
      file=$doc
    else
      file=$folder/$path
      if [ ! -e "$file" ]; then
        fail "$name links to $target, and there is no $path"
        continue
      fi
      real=$(cd "$(dirname "$file")" && pwd -P)/$(basename "$file")
      case $real in
        "$source"/*) ;;
        *)
          fail "$name links to $target, outside the tree"
          continue
          ;;
      esac
    fi
    if [ -n "$fragment" ]; then
      case $file in
        *.md)
          fragments "$file" | grep -qxF "$fragment" ||
            fail "$name links to $target, and ${path:-it} has no heading #$fragment"
          ;;
      esac
    fi
  done <"$work/links"
done

[ "$documents" -ge 2 ] || fail "found only $documents documents under $source"
[ "$links" -ge 1 ] || fail "found no links in the documents"
[ "$failures" -eq 0 ] || exit 1
echo "ok: the $links links of $documents documents resolve"
