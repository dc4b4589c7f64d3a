#!/bin/sh
# The Linux console's palette as a person meets it: ripple --display=terminal
# on a pseudo-terminal (script(1) records every byte it writes) with
# TERM=linux and no locale sets the console's sixteen slots before the first
# picture, the sixteen greys once the wave's palette is loaded, and puts
# the console's own palette back (ESC ] R) after the last picture as it
# gives the terminal back: when Esc comes on standard input (a pipe), and
# when SIGTERM ends it with standard input /dev/null (the terminal's own
# keys), and for a stop, set again as it goes on. Under any other TERM
# neither is sent.
#
#   console_palette_end_to_end.sh RIPPLE
#
# Exits 77 (skipped) when script(1) is missing or the machine has no
# pseudo-terminals to give it.
set -u
ripple=$1

. "$(dirname "$0")/../../app/program/checks.sh"
skip_without script
skip_without_pseudo_terminals

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failure_context() {
  for f in "$work"/*.err; do
    [ -s "$f" ] && sed "s/^/$(basename "$f"): /" "$f"
  done
}

# run NAME TERM HOW: ripple on a fresh pseudo-terminal under TERM, ended by
# Esc on a pipe a second after the start (HOW=esc) or by SIGTERM a second
# after the start with standard input /dev/null (HOW=term), or the same
# after a stop (SIGTSTP) and SIGCONT in between (HOW=stop); what it wrote
# goes to NAME.log, its exit status to NAME.status.
run() {
  name=$1
  term=$2
  how=$3
  {
    echo "unset LANG LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE COLORTERM TERM_PROGRAM"
    if [ "$how" = esc ]; then
      echo "(sleep 1; printf '\\033') | TERM=$term '$ripple' --display=terminal 2>'$work/$name.err'"
      echo "echo \$? >'$work/$name.status'"
    else
      echo "TERM=$term '$ripple' --display=terminal </dev/null 2>'$work/$name.err' &"
      echo 'pid=$!'
      echo 'sleep 1'
      if [ "$how" = stop ]; then
        # A stop gives the console its palette back; going on sets it again.
        echo 'kill -TSTP $pid'
        echo 'sleep 0.5'
        echo 'kill -CONT $pid'
        echo 'sleep 1'
      fi
      echo 'kill -TERM $pid'
      echo 'wait $pid'
      echo "echo \$? >'$work/$name.status'"
    fi
  } >"$work/$name.sh"
  script -qec "sh '$work/$name.sh'" "$work/$name.log" </dev/null >/dev/null 2>&1 ||
    stop "$name: script ended with status $?"
}

# The sixteen greys of the wave's ramp, white (63 of 63) down in steps of 4,
# each slot k set to grey k.
greys='\033]P0ffffff\033]P1efefef\033]P2dfdfdf\033]P3cecece\033]P4bebebe\033]P5aeaeae'
greys="$greys"'\033]P69e9e9e\033]P78e8e8e\033]P87d7d7d\033]P96d6d6d\033]Pa5d5d5d'
greys="$greys"'\033]Pb4d4d4d\033]Pc3d3d3d\033]Pd2d2d2d\033]Pe1c1c1c\033]Pf0c0c0c'
printf "$greys" >"$work/greys"

# palette_order LOG: what is wrong with the order of the palette's bytes in
# LOG, or nothing.
palette_order() {
  perl -0777 -e '
    open my $f, "<", $ARGV[0] or die; local $/; my $log = <$f>;
    open my $g, "<", $ARGV[1] or die; my $greys = <$g>;
    my $set = index($log, "\e]P0");
    my $picture = -1;
    $picture = $-[0] if $log =~ /\e\[(?:22|1);3[0-7]/;
    my $last_set = rindex($log, "\e]P");
    my $reset = rindex($log, "\e]R");
    my $main = rindex($log, "\e[?1049l");
    if ($set < 0) { print "the palette was never set\n" }
    elsif ($picture < 0) { print "no picture in the console slots\n" }
    elsif ($set > $picture) { print "the palette was set after the first picture\n" }
    elsif (index($log, $greys) < 0) { print "the sixteen greys were never set\n" }
    elsif ($reset < $last_set) { print "the palette was not put back after it was last set\n" }
    elsif ($reset < rindex($log, "\e[22;3") || $reset < rindex($log, "\e[1;3")) {
      print "a picture came after the palette was put back\n" }
    elsif ($main < $reset) { print "the main screen came back before the palette\n" }
  ' "$1" "$work/greys"
}

run esc linux esc
[ "$(cat "$work/esc.status" 2>/dev/null)" = 0 ] || fail "esc: status $(cat "$work/esc.status" 2>/dev/null)"
wrong=$(palette_order "$work/esc.log")
[ -z "$wrong" ] || fail "esc: $wrong"
ok "TERM=linux, Esc on a pipe: the palette set to the greys before the picture and put back at the end"

run term linux term
[ "$(cat "$work/term.status" 2>/dev/null)" = 143 ] ||
  fail "term: status $(cat "$work/term.status" 2>/dev/null), expected 143 (SIGTERM)"
[ -s "$work/term.err" ] && fail "term: ripple wrote to stderr"
wrong=$(palette_order "$work/term.log")
[ -z "$wrong" ] || fail "term: $wrong"
ok "TERM=linux, SIGTERM: the palette put back as the terminal is given back"

run stop linux stop
[ "$(cat "$work/stop.status" 2>/dev/null)" = 143 ] ||
  fail "stop: status $(cat "$work/stop.status" 2>/dev/null), expected 143 (SIGTERM)"
wrong=$(palette_order "$work/stop.log")
[ -z "$wrong" ] || fail "stop: $wrong"
# Put back once for the stop and once at the end, and the greys set again
# in between.
perl -0777 -e '
  open my $f, "<", $ARGV[0] or die; local $/; my $log = <$f>;
  open my $g, "<", $ARGV[1] or die; my $greys = <$g>;
  my $stop = index($log, "\e]R");
  exit 1 if $stop < 0 || $stop == rindex($log, "\e]R");
  exit 1 if index($log, $greys, $stop) < 0;
' "$work/stop.log" "$work/greys" || fail "stop: the palette not put back for the stop and set again after it"
ok "TERM=linux, Ctrl+Z and fg: the palette put back for the stop and set again after it"

for term in xterm xterm-256color; do
  run "other-$term" "$term" esc
  [ "$(cat "$work/other-$term.status" 2>/dev/null)" = 0 ] || fail "$term: status $(cat "$work/other-$term.status" 2>/dev/null)"
  grep -q "$(printf '\033\\[?1049h')" "$work/other-$term.log" || fail "$term: no picture at all"
  grep -q "$(printf '\033\\]\\(P\\|R\\)')" "$work/other-$term.log" && fail "$term: the console's palette sequences sent"
done
ok "TERM=xterm and xterm-256color: no palette sequence"

[ "$failures" -eq 0 ]
