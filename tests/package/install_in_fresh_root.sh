#!/usr/bin/env bash
# The Debian package on a brand-new Debian 12, the way a user installs it:
# a minimal root made with debootstrap in a scratch folder, the package
# installed there with apt-get (which must find every library it depends
# on), the program run from the installed files, its manual page found by
# man, and then the package removed again with every file it brought.
#
#   install_in_fresh_root.sh PACKAGE.deb [RIPPLE]
#
# With RIPPLE, a program built from the same tree, the installed program's
# recording must equal that program's, byte for byte. Needs root (for
# debootstrap, chroot and the mounts); anyone else is told so and the check
# is skipped. Every failure after that stops it with a message.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: install_in_fresh_root.sh PACKAGE.deb [RIPPLE]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing the package in a fresh Debian 12 root needs root" \
    "(debootstrap, chroot and mounts); run this as root to check it"
  exit 0
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $* ($(date +%T))"; }

package=$(realpath "$1")
[ -f "$package" ] || fail "no package at $1"
reference=
if [ $# -eq 2 ]; then reference=$(realpath "$2"); fi
command -v debootstrap >/dev/null 2>&1 || fail "debootstrap is not installed"

# The machine's own Debian mirror, so that the root is made from what this
# machine may reach.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] ||
  mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list \
    2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

root=$(mktemp -d /var/tmp/ripple-package-root.XXXXXX)
chmod 755 "$root"  # the root folder of a system, open to its other users (apt's _apt)
mounted=()
# Everything mounted inside the root comes off before the root is removed,
# and the removal never crosses into another file system, so the
# machine's own /proc and /dev stay untouched whatever happens.
cleanup() {
  local k
  for ((k = ${#mounted[@]} - 1; k >= 0; k--)); do
    umount "${mounted[k]}" 2>/dev/null || umount -l "${mounted[k]}" 2>/dev/null || true
  done
  if grep -q " $root/" /proc/mounts; then
    echo "FAIL: still mounted under $root; left in place:" >&2
    grep " $root/" /proc/mounts >&2
    return
  fi
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

step "making a minimal Debian 12 root in $root from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
  tail -n 20 "$root.debootstrap.log" >&2
  rm -f "$root.debootstrap.log"
  fail "debootstrap could not make the root"
}
rm -f "$root.debootstrap.log"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
  rm -f "$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/" 2>/dev/null || true
mount -t proc proc "$root/proc" || fail "cannot mount /proc in the root"
mounted+=("$root/proc")
if [ ! -c "$root/dev/null" ]; then
  mount --bind /dev "$root/dev" || fail "cannot give the root a /dev"
  mounted+=("$root/dev")
fi

step "apt-get install ./$(basename "$package")"
cp "$package" "$root/tmp/"
in_root apt-get update -qq >/dev/null || fail "apt-get update in the root"
# man-db only so that `man` can look for the page, as on a desktop.
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$package")" man-db \
  >"$root/tmp/install.log" 2>&1 || {
  cat "$root/tmp/install.log" >&2
  fail "the package does not install"
}
in_root dpkg-query -L ripple >"$root/tmp/listed" || fail "dpkg knows no files of ripple"
while read -r path; do
  if [ -f "$root$path" ]; then echo "$path"; fi
done <"$root/tmp/listed" | sort >"$root/tmp/files"
echo "installed $(wc -l <"$root/tmp/files") files"

step "the installed files"
id=io.github.ripple_wave.Ripple
for path in /usr/bin/ripple /usr/share/man/man1/ripple.1 \
  /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/bash-completion/completions/ripple /usr/share/doc/ripple/copyright \
  /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
  grep -qx "$path" "$root/tmp/files" || fail "the package did not install $path"
done
[ "$(in_root sh -c 'command -v ripple')" = /usr/bin/ripple ] || fail "ripple is not on the PATH"
version=$(in_root ripple --version) || fail "ripple --version: status $?"
echo "$version"
case $version in ripple\ *) ;; *) fail "ripple --version says \"$version\"" ;; esac
[ "$(in_root man -w ripple)" = /usr/share/man/man1/ripple.1 ] || fail "man -w ripple"
in_root sh -c 'MANPAGER=cat MANWIDTH=80 man ripple 2>&1' | grep -q '^OPTIONS$' ||
  fail "man ripple does not show the page"

step "a headless run of the installed program"
mkdir "$root/tmp/shots"
in_root ripple --display=headless --keys='A <Esc>' --record=/tmp/shots \
  </dev/null >/dev/null 2>"$root/tmp/run.err" || fail "the installed ripple: $(cat "$root/tmp/run.err")"
for picture in 0000 0001 0002; do
  [ -s "$root/tmp/shots/$picture.png" ] || fail "the installed ripple recorded no $picture.png"
done
if [ -n "$reference" ]; then
  shots=$(mktemp -d)
  "$reference" --display=headless --keys='A <Esc>' --record="$shots" </dev/null >/dev/null 2>&1 ||
    fail "$reference: status $?"
  for picture in 0000 0001 0002; do
    cmp -s "$shots/$picture.png" "$root/tmp/shots/$picture.png" ||
      fail "$picture.png differs from the one $reference records"
  done
  rm -rf "$shots"
  echo "the recording equals that of $reference"
fi

step "apt-get remove ripple"
in_root apt-get remove -y -qq ripple >"$root/tmp/remove.log" 2>&1 || {
  cat "$root/tmp/remove.log" >&2
  fail "the package does not remove"
}
if in_root dpkg-query -W -f='${Status}\n' ripple 2>/dev/null | grep -q ' installed$'; then
  fail "ripple is still installed"
fi
while read -r path; do
  if [ -e "$root$path" ]; then fail "$path is left after the removal"; fi
done <"$root/tmp/files"
if in_root sh -c 'command -v ripple' >/dev/null; then fail "ripple is still on the PATH"; fi
echo "ok: the package installs, runs and removes cleanly on a fresh Debian 12"
