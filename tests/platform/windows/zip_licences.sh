#!/bin/sh
# The zip a Windows user unpacks carries the notices of everything linked
# into ripple.exe: every holder named in a source file compiled into the
# bundled libraries (HOLDERS, "library: holder" a line, which
# tools/windows_dependencies writes as it builds them) is named in one of
# its licence files, and the program's own licence and read-me are there,
# the read-me naming where the program's source is (CONTROL's Homepage), as
# the GPL asks of a program given without it.
#
#   zip_licences.sh UNPACKED_FOLDER HOLDERS CONTROL
set -u
folder=$1
holders=$2
control=$3
. "$(dirname "$0")/../../app/program/checks.sh"

for file in ripple.exe README.txt LICENSE.txt licenses/ripple.txt; do
  [ -s "$folder/$file" ] || fail "the zip has no $file"
done
homepage=$(sed -n 's/^Homepage: *//p' "$control")
[ -n "$homepage" ] || stop "no Homepage in $control"
tr -d '\r' <"$folder/README.txt" | tr '\n' ' ' | grep -qF -- "source code is at $homepage" ||
  fail "README.txt does not say that the source code is at $homepage"
[ -s "$holders" ] || stop "no holders listed in $holders"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Compared in lower case, each run of blanks and line ends as one space.
flatten() { tr -d '\r' | tr 'A-Z\n\t' 'a-z  ' | tr -s ' '; }
cat "$folder"/LICENSE.txt "$folder"/licenses/*.txt | flatten >"$work/licences"
while IFS= read -r line; do
  holder=$(printf '%s' "${line#*: }" | flatten)
  grep -qF -- "$holder" "$work/licences" || fail "no licence in the zip names ${line#*: } (${line%%: *})"
done <"$holders"
ok "the zip names all $(lines "$holders") holders of the libraries' compiled sources"
[ "$failures" -eq 0 ]
