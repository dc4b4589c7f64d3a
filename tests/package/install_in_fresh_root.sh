#!/usr/bin/env bash
# The Debian packages the way Debian builds them and a user installs them,
# on brand-new Debian 12 roots made with debootstrap in a scratch folder:
#
# - the source package is built in one root, as a user that is not root,
#   with nothing but its Build-Depends installed by apt-get build-dep;
# - lintian checks the source and binary packages: any tag it shows fails,
#   the informational and pedantic ones included (debian/*.lintian-overrides
#   holds the few that stay, each with its reason);
# - the packages are installed from a local apt repository in a second
#   root, which has none of the build's packages: `apt-get install ripple`
#   brings both display modules through Recommends, --no-install-recommends
#   only a headless program (few new packages, none of SDL, X11, chafa or
#   GLib) whose --display=window says in one line what to install; the
#   installed program's recording equals RIPPLE's; the full install loads
#   both modules and has its menu entry, `man ripple` and its completion;
#   purging leaves no file of the packages behind;
# - piuparts installs and purges them in a third copy of the root.
#
#   install_in_fresh_root.sh DIR RIPPLE SAME_PIXELS
#
# DIR holds the source package (ripple_VERSION.dsc and its tarball);
# RIPPLE is a program built from the same tree, whose recording is compared
# with the installed one's by their pixels (SAME_PIXELS compares them), as
# the two builds' compressors may differ. Needs root (for
# debootstrap, chroot and the mounts); anyone else is told so and the check
# is skipped. Every failure stops it with a message.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: install_in_fresh_root.sh DIR RIPPLE SAME_PIXELS" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: building and installing the packages in fresh Debian 12 roots needs root" \
    "(debootstrap, chroot and mounts); run this as root to check it"
  exit 0
fi

. "$(dirname "$0")/../app/program/checks.sh"
started=$(date +%s)
step() { echo "== $* ($(($(date +%s) - started)) s)"; }

dsc=$(ls "$(realpath "$1")"/ripple_*.dsc 2>/dev/null | head -n 1)
[ -n "$dsc" ] || stop "no source package ripple_*.dsc in $1"
reference=$(realpath "$2")
[ -x "$reference" ] || stop "no program at $2"
same_pixels=$(realpath "$3")
[ -x "$same_pixels" ] || stop "no same_pixels at $3"
for tool in debootstrap lintian piuparts dpkg-scanpackages; do
  command -v "$tool" >/dev/null 2>&1 || stop "$tool is not installed"
done
id=io.github.ripple_wave.ripple
# The packages' most important files, one from each package.
window_module_glob='/usr/lib/*/ripple/ripple_window.so'

# The machine's own Debian mirror, so that the roots are made from what this
# machine may reach.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] ||
  mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list \
    2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

work=$(mktemp -d /var/tmp/ripple-package.XXXXXX)
chmod 755 "$work"
mounted=()
# Everything mounted inside a root comes off before the roots are removed,
# and the removal never crosses into another file system, so the
# machine's own /proc and /dev stay untouched whatever happens.
cleanup() {
  local k
  for ((k = ${#mounted[@]} - 1; k >= 0; k--)); do
    umount "${mounted[k]}" 2>/dev/null || umount -l "${mounted[k]}" 2>/dev/null || true
  done
  if grep -q " $work/" /proc/mounts; then
    echo "FAIL: still mounted under $work; left in place:" >&2
    grep " $work/" /proc/mounts >&2
    return
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# make_root DIR: a copy of the fresh root with the machine's apt sources, a
# /proc and a /dev.
make_root() {
  local dir=$1
  cp -a "$work/base" "$dir"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$dir/etc/apt/sources.list.d/"
    rm -f "$dir/etc/apt/sources.list"
  fi
  cp /etc/resolv.conf "$dir/etc/" 2>/dev/null || true
  mount -t proc proc "$dir/proc" || stop "cannot mount /proc in $dir"
  mounted+=("$dir/proc")
  if [ ! -c "$dir/dev/null" ]; then
    mount --bind /dev "$dir/dev" || stop "cannot give $dir a /dev"
    mounted+=("$dir/dev")
  fi
}
# autopkgtest ROOT NAME: the source package's test NAME in that root.
autopkgtest() {
  local dir=$1 name=$2
  grep -qx "Tests: $name" "$work/autopkgtests/control" || stop "debian/tests/control has no $name"
  rm -rf "$dir/tmp/autopkgtests"
  cp -r "$work/autopkgtests" "$dir/tmp/autopkgtests"
  mkdir "$dir/tmp/autopkgtests/tmp-$name"
  logged "$work/autopkgtest-$name.log" in_root "$dir" env AUTOPKGTEST_TMP="/tmp/autopkgtests/tmp-$name" \
    "/tmp/autopkgtests/$name" </dev/null || stop "the package's test $name fails"
  echo "the package's test $name: $(tail -n 1 "$work/autopkgtest-$name.log")"
}
# in_root DIR COMMAND...: COMMAND in that root, as root, with a bare
# environment and a locale that every root has.
in_root() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# logged LOG COMMAND...: COMMAND with its output in LOG, shown if it fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    return 1
  }
}

step "a minimal Debian 12 root from $mirror"
logged "$work/debootstrap.log" debootstrap --variant=minbase bookworm "$work/base" "$mirror" ||
  stop "debootstrap could not make the root"

step "the source package $(basename "$dsc") built in a fresh root as a user"
build=$work/build-root
make_root "$build"
mkdir "$build/build"
cp "$dsc" "$(dirname "$dsc")"/ripple_*.tar.* "$build/build/"
logged "$work/update.log" in_root "$build" apt-get update -q || stop "apt-get update in the build root"
logged "$work/build-dep.log" in_root "$build" apt-get build-dep -y -q "/build/$(basename "$dsc")" ||
  stop "apt-get build-dep does not install what the source package needs"
in_root "$build" useradd --create-home builder || stop "cannot add a user to build as"
chown -R --reference="$build/home/builder" "$build/build"
logged "$work/build.log" chroot --userspec=builder:builder "$build" /usr/bin/env -i \
  PATH=/usr/bin:/bin HOME=/home/builder LANG=C.UTF-8 \
  sh -c "cd /build && dpkg-source -x $(basename "$dsc") ripple &&
    cd ripple && DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc -b" ||
  stop "the source package does not build in a fresh root"
# The source package's own tests (autopkgtest), run below where their
# Depends are installed, as autopkgtest would run them.
cp -r "$build/build/ripple/debian/tests" "$work/autopkgtests"
mkdir "$work/debs"
cp "$build"/build/*.deb "$build"/build/*.changes "$build"/build/*.buildinfo "$work/debs/"
ls "$work/debs"/*.deb | sed 's|.*/|built |'
for package in ripple ripple-window ripple-terminal; do
  ls "$work/debs/${package}_"*.deb >/dev/null 2>&1 || stop "no $package package was built"
  ls "$work/debs/${package}-dbgsym_"*.deb >/dev/null 2>&1 || stop "no $package-dbgsym package was built"
done

step "lintian --pedantic -I -E on the source and binary packages"
lintian --pedantic -I -E --fail-on error,warning,info,pedantic \
  "$dsc" "$work"/debs/*.changes >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log" >&2
  stop "lintian has findings"
}
grep -E '^[EWIPX]: ' "$work/lintian.log" && stop "lintian has findings"
echo "lintian: no tag on the source package nor on any binary package"

step "the packages in a second fresh root, from a local apt repository"
user=$work/install-root
make_root "$user"
mkdir "$user/srv/ripple"
cp "$work"/debs/*.deb "$user/srv/ripple/"
(cd "$user/srv/ripple" && dpkg-scanpackages . >Packages 2>/dev/null) || stop "dpkg-scanpackages"
echo 'deb [trusted=yes] file:/srv/ripple ./' >"$user/etc/apt/sources.list.d/ripple.list"
logged "$work/update.log" in_root "$user" apt-get update -q || stop "apt-get update in the root"
# Everything there before ripple, to tell afterwards what ripple left.
in_root "$user" find / -xdev \( -path /proc -o -path /dev -o -path /srv -o -path /tmp \) -prune \
  -o -print | sort >"$work/files-before"

# What apt would install: with Recommends, both modules; without, neither.
in_root "$user" apt-get install -s ripple >"$work/simulated" || stop "apt-get install -s ripple"
for package in ripple-window ripple-terminal; do
  grep -q "^Inst $package " "$work/simulated" ||
    stop "apt-get install ripple would not install $package: $(grep '^Inst' "$work/simulated")"
done
in_root "$user" apt-get install -s --no-install-recommends ripple >"$work/simulated" ||
  stop "apt-get install -s --no-install-recommends ripple"
grep -q "^Inst ripple-" "$work/simulated" &&
  stop "--no-install-recommends would install a module: $(grep '^Inst ripple-' "$work/simulated")"

step "apt-get install --no-install-recommends ripple: the headless program"
in_root "$user" dpkg-query -W -f='${Package}\n' | sort >"$work/packages-before"
logged "$work/install.log" in_root "$user" apt-get install -y -q --no-install-recommends ripple ||
  stop "ripple does not install"
in_root "$user" dpkg-query -W -f='${Package}\n' | sort >"$work/packages-after"
comm -13 "$work/packages-before" "$work/packages-after" >"$work/packages-new"
echo "$(wc -l <"$work/packages-new") new packages: $(paste -sd ' ' "$work/packages-new")"
[ "$(wc -l <"$work/packages-new")" -le 12 ] || stop "the headless install brings more than 12 packages"
if grep -Ei '^lib(sdl|x11|xcb|chafa|glib)' "$work/packages-new"; then
  stop "the headless install brings the libraries above, which only the modules need"
fi
[ "$(in_root "$user" sh -c 'command -v ripple')" = /usr/bin/ripple ] || stop "ripple is not on the PATH"
in_root "$user" ripple --version >"$work/version" || stop "ripple --version: status $?"
grep -q '^ripple ' "$work/version" || stop "ripple --version says: $(cat "$work/version")"
# Said the same from a pipe and from /dev/null, with a locale and without.
expected="ripple: cannot open a window: its module is not installed; install the package ripple-window"
for locale in LANG=C.UTF-8 LANG=; do
  for input in pipe null; do
    if [ $input = pipe ]; then
      echo A | in_root "$user" env "$locale" ripple --display=window >/dev/null 2>"$work/window.err" &&
        stop "--display=window without the window package succeeds"
    else
      in_root "$user" env "$locale" ripple --display=window </dev/null >/dev/null 2>"$work/window.err" &&
        stop "--display=window without the window package succeeds"
    fi
    [ "$(cat "$work/window.err")" = "$expected" ] ||
      stop "--display=window without the window package ($locale, $input) says: $(cat "$work/window.err")"
  done
done
echo "--display=window says: $(cat "$work/window.err")"
mkdir "$user/tmp/shots"
in_root "$user" ripple --display=headless --keys='A <Esc>' --record=/tmp/shots \
  </dev/null >/dev/null 2>"$work/run.err" || stop "the installed ripple: $(cat "$work/run.err")"
shots=$work/reference-shots
mkdir "$shots"
"$reference" --display=headless --keys='A <Esc>' --record="$shots" </dev/null >/dev/null 2>&1 ||
  stop "$reference: status $?"
for picture in 0000 0001 0002; do
  [ -s "$user/tmp/shots/$picture.png" ] || stop "the installed ripple recorded no $picture.png"
  "$same_pixels" "$shots/$picture.png" "$user/tmp/shots/$picture.png" || {
    kept=$(dirname "$dsc")/differing-recording
    rm -rf "$kept"
    mkdir -p "$kept"
    cp -r "$shots" "$kept/reference"
    cp -r "$user/tmp/shots" "$kept/installed"
    stop "$picture.png differs from the one $reference records (both kept in $kept)"
  }
done
echo "the installed program's recording shows the pixels of that of $reference"
autopkgtest "$user" headless-recording

step "the window and the terminal, the manual and the completion"
logged "$work/install.log" in_root "$user" apt-get install -y -q --no-install-recommends \
  ripple-window ripple-terminal man-db bash-completion || stop "the modules do not install"
in_root "$user" ripple --version >"$work/version" || stop "ripple --version: status $?"
grep -q '^SDL 2\.' "$work/version" || stop "the window module does not load: $(cat "$work/version")"
grep -q '^libchafa ' "$work/version" || stop "the terminal module does not load: $(cat "$work/version")"
grep -q 'not loaded' "$work/version" && stop "a module does not load: $(cat "$work/version")"
# shellcheck disable=SC2086 # the glob is the root's
ls $user$window_module_glob >/dev/null 2>&1 || stop "no window module at $window_module_glob"
for path in /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
  [ -f "$user$path" ] || stop "ripple-window did not install $path"
done
grep -qx 'Exec=ripple' "$user/usr/share/applications/$id.desktop" ||
  stop "the menu entry does not start ripple"
[ "$(in_root "$user" man -w ripple)" = /usr/share/man/man1/ripple.1.gz ] || stop "man -w ripple"
in_root "$user" sh -c 'MANPAGER=cat MANWIDTH=80 man ripple 2>&1' | grep -q '^OPTIONS$' ||
  stop "man ripple does not show the page"
# Completion as an interactive bash loads it: on first use, by the command's name.
completion=$(in_root "$user" bash -c '. /usr/share/bash-completion/bash_completion
  _completion_loader ripple
  COMP_WORDS=(ripple --disp) COMP_CWORD=1 COMP_LINE="ripple --disp" COMP_POINT=13
  compopt() { :; }
  $(complete -p ripple | sed "s/.* -F \([^ ]*\) .*/\1/") ripple --disp ripple
  printf "%s\n" "${COMPREPLY[@]}"') || stop "the completion does not load"
[ "$completion" = --display= ] || stop "completing \"ripple --disp\" offers \"$completion\""
autopkgtest "$user" display-modules
echo "both modules load; the menu entry, the manual and the completion are installed"

step "apt-get purge ripple ripple-window ripple-terminal"
for package in ripple ripple-window ripple-terminal; do
  in_root "$user" dpkg-query -L "$package"
done | sed 's|^/\.$|/|' | sort -u >"$work/package-files"
logged "$work/purge.log" in_root "$user" apt-get purge -y -q --autoremove \
  ripple ripple-window ripple-terminal || stop "the packages do not purge"
in_root "$user" dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' 2>/dev/null |
  grep '^ripple' && stop "dpkg still knows the packages above"
while read -r path; do
  if [ -e "$user$path" ] && ! grep -qxF "$path" "$work/files-before"; then
    stop "$path is left after the purge"
  fi
done <"$work/package-files"
in_root "$user" sh -c 'command -v ripple' >/dev/null && stop "ripple is still on the PATH"
echo "nothing of the $(wc -l <"$work/package-files") paths of the packages is left"

step "piuparts"
logged "$work/piuparts.log" piuparts --existing-chroot="$work/base" --distribution=bookworm \
  --mirror="$mirror" --tmpdir="$work" \
  "$work"/debs/ripple_*.deb "$work"/debs/ripple-window_*.deb "$work"/debs/ripple-terminal_*.deb ||
  stop "piuparts fails"
grep -q 'PASS: All tests' "$work/piuparts.log" || {
  tail -n 40 "$work/piuparts.log" >&2
  stop "piuparts does not say that every test passed"
}
echo "piuparts: $(grep -c 'PASS: ' "$work/piuparts.log") checks passed, install and purge leave no file"

step "ok: built in one fresh Debian 12 root, installed, run and purged in another"
