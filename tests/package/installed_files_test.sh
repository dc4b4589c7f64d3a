#!/bin/sh
# What `cmake --install` lays out, installed into a scratch prefix: exactly
# the expected files, the menu entry, the AppStream file and the icons
# naming one another by the application id (and AppStream's check of the
# whole tree agreeing), every icon at its size, and the installed program
# running from there.
#
#   installed_files_test.sh CMAKE BUILD_DIR APP_ID MODULE_DIR "MODULE..."
# (MODULE_DIR under the prefix, where the display modules of the build go)
set -u
cmake=$1
build=$2
id=$3
module_dir=$4
modules=$5

work=$(mktemp -d)
# A build folder used before may still hold icons of another id or size,
# which are not this build's and must not be installed: two such strays
# stand in the folder while it is installed.
icons=$build/packaging/icons
stray_files="$icons/16x16/apps/org.example.earlier.png $icons/24x24/apps/$id.png"
stray_folder=$icons/24x24
[ -e "$stray_folder" ] && stray_folder=
trap 'rm -rf "$work" $stray_files $stray_folder' EXIT
mkdir -p "$icons/16x16/apps" "$icons/24x24/apps"
for stray in $stray_files; do : >"$stray"; done
. "$(dirname "$0")/../app/program/checks.sh"

prefix=$work/root/usr
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  stop "cmake --install: $(cat "$work/install.log")"

sides="16 32 48 64 128 256"
{
  echo bin/ripple
  for module in $modules; do echo "$module_dir/$module"; done
  echo share/applications/$id.desktop
  echo share/bash-completion/completions/ripple
  echo share/doc/ripple/copyright
  for side in $sides; do echo "share/icons/hicolor/${side}x$side/apps/$id.png"; done
  echo share/man/man1/ripple.1
  echo share/metainfo/$id.metainfo.xml
} | sort >"$work/expected"
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$work/installed"
cmp -s "$work/expected" "$work/installed" ||
  fail "installed files differ from the expected ones:
$(diff "$work/expected" "$work/installed")"

[ -x "$prefix/bin/ripple" ] || fail "bin/ripple is not executable"
for file in $(grep -v '^bin/' "$work/expected"); do
  [ -x "$prefix/$file" ] && fail "$file is executable"
done

# The ids: the menu starts the installed program with the installed icon,
# and the AppStream file points at that menu entry.
desktop=$prefix/share/applications/$id.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = ripple ] || fail "the menu entry runs \"$exec_line\", not ripple"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = "$id" ] || fail "the menu entry's icon is \"$icon\", not $id"
grep -q "^Terminal=false$" "$desktop" || fail "the menu entry does not say Terminal=false"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream file does not launch $id.desktop"
grep -q '<screenshot' "$metainfo" || fail "the AppStream file has no screenshot"
# What software centres show beside the name: who makes it (AppStream 1.0
# reads <developer id>), and the accent colours of its page in a light and
# in a dark theme.
grep -q '<developer id="[a-z0-9_.]*">' "$metainfo" || fail "the AppStream file has no <developer id>"
for scheme in light dark; do
  grep -q "<color type=\"primary\" scheme_preference=\"$scheme\">#[0-9a-f]\{6\}</color>" "$metainfo" ||
    fail "the AppStream file has no primary $scheme colour in <branding>"
done
grep -q '<project_license>GPL-2.0-or-later</project_license>' "$metainfo" ||
  fail "the AppStream file does not give the licence"
grep -q 'Unifont' "$prefix/share/doc/ripple/copyright" ||
  fail "the copyright file does not name the font"

sh "$(dirname "$0")/validate.sh" tree "$work/root" >"$work/tree" 2>&1
case $? in 0 | 77) ;; *) fail "appstreamcli validate-tree: $(cat "$work/tree")" ;; esac

# Width and height are the first two fields of the PNG header.
for side in $sides; do
  png=$prefix/share/icons/hicolor/${side}x$side/apps/$id.png
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$size" = "${side}x$side" ] || fail "the ${side}x$side icon is $size"
done

version=$("$prefix/bin/ripple" --version) || fail "the installed ripple --version: status $?"
case $version in ripple\ *) ;; *) fail "the installed ripple --version says \"$version\"" ;; esac
# Each display module loads from the installed folder: --version asks each
# for its library, and a module that does not load says "not loaded".
case $version in *"not loaded"*) fail "the installed ripple does not load a module: $version" ;; esac
mkdir "$work/shots"
"$prefix/bin/ripple" --display=headless --keys='A <Esc>' --record="$work/shots" \
  </dev/null >/dev/null 2>"$work/err" || fail "the installed ripple: $(cat "$work/err")"
[ -f "$work/shots/0002.png" ] || fail "the installed ripple recorded no pictures"

[ "$failures" -eq 0 ] || exit 1
echo "ok: $(wc -l <"$work/installed" | tr -d ' ') files installed, named by $id"
