#!/bin/sh
# The Windows program's standard streams under Wine, against the Linux
# build's: keys piped in, and the text that goes to redirected standard
# output, byte for byte the same; the keys read from a file as well as from
# a pipe that gives them slowly; standard input /dev/null counted as the
# console, which the headless display cannot read keys from (status 2);
# and a reader of standard output that goes away, which ends nothing and
# is no failure (`ripple.exe | more` read in part); and a key script and
# a recording whose names are not ASCII.
#
#   streams_under_wine.sh RIPPLE_EXE LINUX_RIPPLE
set -u
windows=$1
linux=$2
wine=${RIPPLE_WINE:-/usr/lib/wine/wine64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../app/program/checks.sh"

printf 'AA\033' >"$work/keys"
printf 'AA\033' | "$linux" --display=headless >"$work/linux.out" || stop "the Linux build failed"
printf 'AA\033' | "$wine" "$windows" --display=headless >"$work/piped.out" ||
  stop "keys piped in: status $?"
cmp -s "$work/linux.out" "$work/piped.out" ||
  stop "keys piped in: the output differs from the Linux build's"
echo "ok: keys piped in, the output the Linux build's byte for byte"
"$wine" "$windows" --display=headless <"$work/keys" >"$work/file.out" || stop "keys from a file: status $?"
cmp -s "$work/linux.out" "$work/file.out" || stop "keys from a file: the output differs"
echo "ok: keys from a file"
# A pipe that is empty for a while: the program waits for the keys.
(sleep 1 && printf 'AA' && sleep 1 && printf '\033') | "$wine" "$windows" --display=headless \
  >"$work/slow.out" || stop "keys piped slowly: status $?"
cmp -s "$work/linux.out" "$work/slow.out" || stop "keys piped slowly: the output differs"
echo "ok: keys piped slowly"
"$wine" "$windows" --display=headless </dev/null >/dev/null 2>"$work/null.err"
status=$?
[ "$status" -eq 2 ] || stop "standard input /dev/null: status $status, not 2"
grep -q 'standard input is the console' "$work/null.err" ||
  stop "standard input /dev/null: $(cat "$work/null.err")"
echo "ok: standard input /dev/null is the console"
# The reader takes one byte and goes (nothing else holds the pipe open);
# the program writes on, into nothing.
{
  "$wine" "$windows" --display=headless --keys='A A A A <Esc>' 2>"$work/gone.err"
  echo $? >"$work/gone.status"
} | head -c 1 >/dev/null
[ "$(cat "$work/gone.status")" = 0 ] ||
  stop "a reader that went away: status $(cat "$work/gone.status"): $(cat "$work/gone.err")"
[ ! -s "$work/gone.err" ] || stop "a reader that went away: $(cat "$work/gone.err")"
echo "ok: a reader of standard output that goes away"
# Names as a user's folders have them: the command line's UTF-8 reaches the
# files, not the bytes read in another code page. Wine names the files to
# Linux in the locale's encoding, so it is given a UTF-8 one, as the
# folders here are named, also where the shell has no locale.
mkdir "$work/Bilder für José"
printf 'A <Esc>' >"$work/Bilder für José/clés.txt"
LANG=C.UTF-8 LC_ALL= "$wine" "$windows" --display=headless --keys-file="$work/Bilder für José/clés.txt" \
  --record="$work/Bilder für José" </dev/null >/dev/null 2>"$work/names.err" ||
  stop "a key script and a recording with names not in ASCII: $(cat "$work/names.err")"
[ -f "$work/Bilder für José/0001.png" ] || stop "no recording in \"Bilder für José\""
LANG=C.UTF-8 LC_ALL= "$wine" "$windows" --display=headless --keys='A <Esc>' --record="$work/Bilder für José/rund.gif" \
  </dev/null >/dev/null 2>"$work/names.err" || stop "a GIF in \"Bilder für José\": $(cat "$work/names.err")"
[ -s "$work/Bilder für José/rund.gif" ] || stop "no GIF in \"Bilder für José\""
echo "ok: a key script, a recording and a GIF with names not in ASCII"

# Commands as a user types them at a Command Prompt: a batch file that cmd
# runs, with the key-script example --help gives and Windows paths with
# spaces and letters not in ASCII. cmd reads the file in the console's OEM
# code page (437 in Wine's default locale).
"$wine" "$windows" --help </dev/null | tr -d '\r' >"$work/help"
# Its help speaks of the console, not of what only a POSIX terminal has.
grep -q '^In the console, ' "$work/help" || fail "--help says nothing of the console"
for posix_only in /dev/tty '(fg)' "terminal's title"; do
  grep -qF -- "$posix_only" "$work/help" && fail "--help speaks of $posix_only, which Windows has not"
done
example=$(sed -n 's/.* e\.g\. \(--keys=.*\);$/\1/p' "$work/help")
[ -n "$example" ] || stop "--help gives no example of --keys"
# Wine's drive Z: is the Linux root.
windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
mkdir "$work/Mes images été"
folder=$(windows_path "$work/Mes images été")
printf '@echo off\r\nripple.exe %s --record="%s" >nul\r\necho status %%ERRORLEVEL%%\r\n' \
  "$example" "$folder" >"$work/typed.txt"
printf 'ripple.exe --keys="A <Esc>" --record="%s\\onde ç.gif" >nul\r\necho status %%ERRORLEVEL%%\r\n' \
  "$folder" >>"$work/typed.txt"
printf 'ripple.exe --keys="A <Esc>" --record="%s\\absent" >nul\r\necho status %%ERRORLEVEL%%\r\n' \
  "$folder" >>"$work/typed.txt"
iconv -f UTF-8 -t CP437 "$work/typed.txt" >"$work/typed.bat" || stop "iconv cannot write code page 437"
(cd "$(dirname "$windows")" && LANG=C.UTF-8 LC_ALL= "$wine" cmd /c "$(windows_path "$work/typed.bat")") \
  </dev/null 2>"$work/typed.crlf" | tr -d '\r' >"$work/typed.out"
tr -d '\r' <"$work/typed.crlf" >"$work/typed.err"
[ "$(sed -n 1p "$work/typed.out")" = "status 0" ] ||
  stop "cmd: ripple.exe $example --record=\"$folder\": $(cat "$work/typed.out" "$work/typed.err")"
for picture in 0000 0001 0002; do
  [ -s "$work/Mes images été/$picture.png" ] || stop "cmd: $example recorded no $picture.png"
done
[ "$(sed -n 2p "$work/typed.out")" = "status 0" ] && [ -s "$work/Mes images été/onde ç.gif" ] ||
  stop "cmd: no GIF \"onde ç.gif\": $(cat "$work/typed.out" "$work/typed.err")"
[ "$(sed -n 3p "$work/typed.out")" = "status 2" ] && grep -q 'absent: no such folder$' "$work/typed.err" ||
  stop "cmd: a folder that is not there: $(cat "$work/typed.out" "$work/typed.err")"
[ "$failures" -eq 0 ] || exit 1
echo "ok: --help speaks of the console; typed at cmd: $example, a recording and a GIF in" \
  "\"Mes images été\", a folder not there"
