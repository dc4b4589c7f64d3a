#!/bin/sh
# The terminal display as a person uses it: run ripple --display=terminal in
# a tmux pane of a fixed size, type keys with tmux send-keys, read the pane
# back with its colours and check that the picture appears and changes, that
# the captions can be read, and that the terminal is as it was afterwards
# (settings, main screen, cursor, colours) after Esc, after SIGTERM, and with
# standard output redirected.
#
#   terminal_end_to_end.sh RIPPLE [WINDOW_SHOT_CHECK]
#
# With the picture checker, a paced image is also stopped half way by a key.
#
# Exits 77 (skipped) when tmux is missing or the machine has no
# pseudo-terminals to give it.
set -u
ripple=$1
check=${2:-}

. "$(dirname "$0")/../../app/program/checks.sh"
skip_without tmux
skip_without_pseudo_terminals

work=$(mktemp -d)
# A server of our own, so that tests running side by side never meet.
socket="ripple-terminal-test-$$"
unset TMUX
# tmux itself in a UTF-8 locale, so that it keeps the title's and the
# captions' characters as they are (without one it shows each as "_");
# the program in the pane runs with no locale at all (pane.sh).
tm() {
  LC_ALL=C.UTF-8 tmux -u -L "$socket" -f /dev/null "$@"
}
finish() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
failure_context() {
  for f in "$work"/*.err; do
    [ -s "$f" ] && sed "s/^/$(basename "$f"): /" "$f"
  done
  if [ -s "$work/pane" ]; then
    echo "last pane:"
    cat "$work/pane"
  fi
}

# What runs in the pane: the terminal's settings before and after, the
# program's exit status, and a line printed afterwards in the pane's own
# colours. The terminal's own name is all it goes by: no variable of the
# terminal the test happens to run in leaks into the pane.
cat >"$work/pane.sh" <<'EOF'
#!/bin/sh
# pane.sh NAME OUTPUT RIPPLE [ARGS...]: OUTPUT is a file for standard
# output, or - for the pane itself.
name=$1
output=$2
shift 2
[ "$output" = - ] && output=/dev/stdout
# No locale, as a minimal system has it: what the program shows does not
# depend on one.
unset LANG LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
unset COLORTERM TERM_PROGRAM TERM_PROGRAM_VERSION KITTY_WINDOW_ID WEZTERM_PANE \
  KONSOLE_VERSION VTE_VERSION WT_SESSION ITERM_SESSION_ID DISPLAY WAYLAND_DISPLAY
[ -n "$PANE_COLORTERM" ] && export COLORTERM="$PANE_COLORTERM"
stty -g >"$WORK/$name.stty-before"
# A title of the pane's own, which the program must put back.
printf '\033]2;before-ripple\007'
if [ -n "$PANE_KEYS" ]; then
  # Standard input a pipe that types PANE_KEYS.
  printf "$PANE_KEYS" | sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$WORK/$name.pid" "$@" \
    >"$output" 2>"$WORK/$name.err"
else
  # With PANE_INPUT, standard input is that named pipe, held open here so
  # that it never ends.
  input=/dev/stdin
  if [ -n "$PANE_INPUT" ]; then
    exec 3<>"$PANE_INPUT"
    input=$PANE_INPUT
  fi
  sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$WORK/$name.pid" "$@" <"$input" >"$output" \
    2>"$WORK/$name.err"
fi
status=$?
stty -g >"$WORK/$name.stty-after"
echo "$status" >"$WORK/$name.status"
echo "after-ripple"
exec sleep 600
EOF

# start NAME [OUTPUT [COLORTERM [OPTION...]]]: a fresh window running
# ripple, its standard output on the pane or into the file OUTPUT; the
# window is $pane_size (100x40 unless set) and standard input the pane, or
# a pipe typing $pane_keys when that is set, or the named pipe
# $pane_input.
pane_size=100x40
pane_keys=
start() {
  name=$1
  output=${2:--}
  colours=${3:-}
  shift
  [ $# -gt 0 ] && shift
  [ $# -gt 0 ] && shift
  tm new-session -d -s "$name" -x "${pane_size%x*}" -y "${pane_size#*x}" -e "WORK=$work" \
    -e "PANE_COLORTERM=$colours" -e "PANE_KEYS=$pane_keys" -e "PANE_INPUT=${pane_input:-}" \
    "sh '$work/pane.sh' $name '$output' '$ripple' --display=terminal $*" ||
    stop "$name: tmux did not start"
}

# The perl that follows a line's colour sequences: sgr(PARAMETERS) sets
# $fg and $bg ("5;N" or "2;R;G;B", "" for the terminal's own).
sgr_perl='
  sub sgr {
    my @p = split /;/, shift;
    @p = (0) unless @p;
    while (@p) {
      my $n = shift @p;
      if ($n == 38 || $n == 48) {
        my $c = shift @p;
        my $v = join(";", $c, $c == 2 ? splice(@p, 0, 3) : shift @p);
        if ($n == 38) { $fg = $v } else { $bg = $v }
      } elsif ($n == 39) { $fg = "" } elsif ($n == 49) { $bg = "" } elsif ($n == 0) { ($fg, $bg) = ("", "") }
    }
  }'

# capture NAME: the pane's text with its colours into $work/pane, each line
# with its trailing blanks (tmux trims a blank that has only a background
# colour) and opening with the colours it starts in (tmux writes a colour
# only where it changes, so a row of the picture in the grey of the row
# above would read as no picture).
capture() {
  tm capture-pane -e -p -N -t "$1" 2>/dev/null | perl -ne "$sgr_perl"'
    BEGIN { ($fg, $bg) = ("", "") }
    print $fg ne "" ? "\e[38;${fg}m" : "", $bg ne "" ? "\e[48;${bg}m" : "", $_;
    sgr($1) while /\e\[([0-9;]*)m/g;' >"$work/pane"
}

expect_title() {  # NAME TITLE: the pane's title, as the terminal was told it
  tries=0
  until [ "$(tm display-message -p -t "$1" '#{pane_title}')" = "$2" ]; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] &&
      stop "$1: the title is \"$(tm display-message -p -t "$1" '#{pane_title}')\", not \"$2\""
    sleep 0.1
  done
}

# wait_for NAME TEXT: until the pane shows TEXT and has not changed for
# half a second, so that the image is drawn to its end (while it is drawn
# the picture changes many times a second): a key typed earlier would only
# stop the drawing.
wait_for() {
  tries=0
  same=0
  previous=
  while :; do
    capture "$1"
    current=$(cat "$work/pane")
    if grep -qF -- "$2" "$work/pane" && [ "$current" = "$previous" ]; then
      same=$((same + 1))
      [ $same -ge 5 ] && return 0
    else
      same=0
    fi
    previous=$current
    tries=$((tries + 1))
    [ $tries -gt 400 ] && stop "$1: the pane never settled showing \"$2\""
    sleep 0.1
  done
}

wait_for_file() {  # FILE WHAT
  tries=0
  while [ ! -s "$1" ]; do
    tries=$((tries + 1))
    [ $tries -gt 300 ] && stop "$2"
    sleep 0.1
  done
}

# The picture's lines: those with a 256-colour or 24-bit colour, above the
# caption text.
picture_lines() {
  grep -E "$(printf '\033')\\[([0-9;]*;)?(38|48);[25];" "$work/pane" | grep -v "Image"
}

expect_picture() {  # NAME
  lines=$(picture_lines | wc -l)
  [ "$lines" -ge 20 ] || stop "$1: only $lines coloured lines in the pane"
}

# The terminal as it was: same settings, main screen, cursor shown, and the
# line printed afterwards in the default colours.
expect_restored() {  # NAME
  wait_for_file "$work/$1.status" "$1: ripple did not end"
  cmp -s "$work/$1.stty-before" "$work/$1.stty-after" ||
    stop "$1: terminal settings not restored: $(cat "$work/$1.stty-before") then $(cat "$work/$1.stty-after")"
  wait_for "$1" "after-ripple"
  modes=$(tm display-message -p -t "$1" '#{alternate_on} #{cursor_flag}')
  [ "$modes" = "0 1" ] || stop "$1: alternate screen and cursor are \"$modes\", expected \"0 1\""
  # tmux may open a line with the default colours spelt out (39, 49):
  # those are no attributes.
  after=$(grep -F "after-ripple" "$work/pane" | sed "s/^$(printf '\033')\[39m$(printf '\033')\[49m//; s/ *\$//")
  [ "$after" = "after-ripple" ] || stop "$1: the line after the program has attributes: $after"
  picture_lines >/dev/null && stop "$1: the picture is still on the screen"
  expect_title "$1" before-ripple
  echo "ok: $1: the terminal is back as it was, its title too"
}

# Esc: the picture, its captions as text, the next image on a, B ignored,
# A, then Esc ends with status 0.
start keys
wait_for keys "Image No. 0 / 16"
expect_title keys "ripple — image 0/16 · A: next · Esc: quit"
expect_picture keys
grep -qF "Image suivante: appuyez sur « A »." "$work/pane" || stop "keys: second caption missing"
grep -qF "Pour quitter, appuyez sur « Echap »." "$work/pane" || stop "keys: third caption missing"
picture_lines >"$work/image0"
echo "ok: image 0 shown with its captions"

tm send-keys -t keys a
wait_for keys "Image No. 1 / 16"
expect_title keys "ripple — image 1/16 · A: next · Esc: quit"
expect_picture keys
picture_lines >"$work/image1"
cmp -s "$work/image0" "$work/image1" && stop "keys: image 1 looks like image 0"
echo "ok: a shows image 1, a different picture"

# B is ignored: for a second the pane stays exactly as it was. Then A (the
# other case) steps once more.
tm send-keys -t keys B
capture keys
cp "$work/pane" "$work/before-b"
for _ in 1 2 3 4 5 6 7 8 9 10; do
  sleep 0.1
  capture keys
  cmp -s "$work/before-b" "$work/pane" || stop "keys: B changed the pane"
done
tm send-keys -t keys A
wait_for keys "Image No. 2 / 16"
echo "ok: B is ignored, A shows image 2"

# A smaller terminal: the picture is laid out again to fit, captions too
# (before, they stood on rows the smaller pane no longer has).
picture_lines >"$work/before-resize"
tm resize-window -t keys -x 60 -y 24 || stop "keys: tmux cannot resize"
wait_for keys "Image No. 2 / 16"
expect_picture keys
grep -qF "Pour quitter, appuyez sur « Echap »." "$work/pane" || stop "keys: caption lost in the resize"
picture_lines | cmp -s - "$work/before-resize" && stop "keys: the picture was not laid out again"
echo "ok: a resized terminal gets the picture and the captions again"

# Ctrl+C, q and Ctrl+D end many terminal programs, not this one: the first
# of them is answered once, in the title and never in the picture, with
# the key that does; the next image's title takes its place, and later
# ones say nothing again.
hint="ripple — Esc ends ripple; Ctrl+C, q and Ctrl+D do not"
tm send-keys -t keys C-c
expect_title keys "$hint"
capture keys
grep -qF "Esc ends" "$work/pane" && stop "keys: the hint is inside the picture"
tm send-keys -t keys a
wait_for keys "Image No. 3 / 16"
expect_title keys "ripple — image 3/16 · A: next · Esc: quit"
tm send-keys -t keys q C-d
sleep 1
[ "$(tm display-message -p -t keys '#{pane_title}')" = "ripple — image 3/16 · A: next · Esc: quit" ] ||
  stop "keys: q or Ctrl+D changed the title again: $(tm display-message -p -t keys '#{pane_title}')"
echo "ok: Ctrl+C is answered once, in the title, with the key that ends"

tm send-keys -t keys Escape
expect_restored keys
[ "$(cat "$work/keys.status")" = 0 ] || stop "keys: exit status $(cat "$work/keys.status")"
[ -s "$work/keys.err" ] && stop "keys: ripple wrote to stderr"
echo "ok: Esc ends with status 0"

# Standard output redirected: the picture still in the terminal, the text
# on standard output. The terminal says it takes 24-bit colour this time.
start redirected "$work/redirected.out" truecolor
tries=0
until grep -qF "Image No. 0 / 16" "$work/redirected.out" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -gt 300 ] && stop "redirected: no caption on standard output"
  sleep 0.1
done
wait_for redirected "$(printf '\033')["
expect_picture redirected
grep -qE "$(printf '\033')\\[([0-9;]*;)?(38|48);2;" "$work/pane" ||
  stop "redirected: no 24-bit colour with COLORTERM=truecolor"
grep -qF "Image No." "$work/pane" && stop "redirected: the caption reached the terminal"
head -c 6 "$work/redirected.out" | od -c | grep -q ' 6   3      \\r  \\n' ||
  stop "redirected: standard output does not start with [ 63 ]CR LF"
tm send-keys -t redirected Escape
expect_restored redirected
[ "$(cat "$work/redirected.status")" = 0 ] || stop "redirected: status $(cat "$work/redirected.status")"
[ "$(cat "$work/redirected.err")" = "ripple: captions go to standard output; the picture's caption box stays empty (send standard output to the terminal or /dev/null to see them)" ] ||
  stop "redirected: standard error is not the one notice: $(cat "$work/redirected.err")"
echo "ok: with standard output redirected the picture goes to the terminal, the text to the file"

# Standard input a pipe: the keys come from it (A stops image 0, the end of
# the input ends the run), and standard error says so once, at start.
pane_keys=A
start piped
pane_keys=
expect_restored piped
[ "$(cat "$work/piped.status")" = 0 ] || stop "piped: status $(cat "$work/piped.status")"
[ "$(cat "$work/piped.err")" = "ripple: keys come from standard input, not from the terminal: its first byte stops the image after the first column; use --keys, or </dev/null for the terminal's own keys" ] ||
  stop "piped: standard error is not the one notice: $(cat "$work/piped.err")"
echo "ok: keys from a pipe are said once, at start"

# 30x10: the captions wrapped to the width, the quit key whole on a line
# of its own, and the picture above them.
pane_size=30x10
start narrow
wait_for narrow "Image No. 0 / 16"
expect_picture_lines() {  # NAME AT_LEAST
  lines=$(picture_lines | wc -l)
  [ "$lines" -ge "$2" ] || stop "$1: only $lines coloured lines in the pane"
}
expect_picture_lines narrow 3
for line in "Image suivante: appuyez sur" "« A »." "Pour quitter, appuyez sur" "« Echap »."; do
  grep -qF -- "$line" "$work/pane" || stop "narrow: \"$line\" not on the pane"
done
tm send-keys -t narrow Escape
expect_restored narrow
echo "ok: 30x10 wraps the captions to the width"

# 80x24: each caption on one line, inside its box: the paper colour runs
# one blank past the longest caption, and the picture's grey after that.
pane_size=80x24
start standard
wait_for standard "Image No. 0 / 16"
expect_picture standard
esc=$(printf '\033')
grep -qE "Pour quitter, appuyez sur « Echap »\. ${esc}\[48;5;" "$work/pane" ||
  stop "standard: the quit caption does not end inside its box"
grep -qE "Image No\. 0 / 16 {21}${esc}\[48;5;" "$work/pane" ||
  stop "standard: the box is not as wide as the longest caption"
tm send-keys -t standard Escape
expect_restored standard
echo "ok: 80x24 keeps every caption on its line and inside its box"

# Too small: a line saying how large the terminal must be; the picture
# once the terminal grows.
pane_size=15x6
start tiny
pane_size=100x40
tries=0
until tm capture-pane -J -p -t tiny | tr -d '\n' |
  grep -qF "ripple needs a terminal of 20×8 or more; this one is 15×6"; do
  tries=$((tries + 1))
  [ $tries -gt 300 ] && stop "tiny: no line saying how large the terminal must be"
  sleep 0.1
done
tm resize-window -t tiny -x 40 -y 16 || stop "tiny: tmux cannot resize"
wait_for tiny "Image No. 0 / 16"
grep -qF "needs a terminal" "$work/pane" && stop "tiny: the line stays after the terminal grew"
tm send-keys -t tiny Escape
expect_restored tiny
echo "ok: a terminal below 20x8 is told its size, and gets the picture when it grows"

# SIGTERM, and signals whose default also ends a process (the user's own,
# a timer's, a real-time one): the terminal comes back and the program ends
# by that signal.
# Signal numbers as Linux has them; 40 is a real-time signal.
for signal in 15 10 14 40; do
  start "terminated-$signal"
  wait_for "terminated-$signal" "Image No. 0 / 16"
  wait_for_file "$work/terminated-$signal.pid" "signal $signal: no pid"
  kill "-$signal" "$(cat "$work/terminated-$signal.pid")"
  expect_restored "terminated-$signal"
  [ "$(cat "$work/terminated-$signal.status")" = $((128 + signal)) ] ||
    stop "signal $signal: status $(cat "$work/terminated-$signal.status"), expected $((128 + signal))"
done
echo "ok: SIGTERM, SIGUSR1, SIGALRM and a real-time signal give the terminal back and end by the signal"

# Paced at 100 columns a second, image 0 takes 6.4 s: a key typed about
# half way stops it after the column being drawn, and Esc while waiting
# then ends the program at once.
if [ -n "$check" ]; then
  mkdir "$work/paced-record" "$work/whole"
  "$ripple" --display=headless --keys='' --record="$work/whole" </dev/null >/dev/null 2>&1
  start paced - "" --pace=100 "--record='$work/paced-record'"
  wait_for_file "$work/paced.pid" "paced: no pid"
  sleep 3
  tm send-keys -t paced x
  sleep 1
  tm send-keys -t paced Escape
  expect_restored paced
  [ "$(cat "$work/paced.status")" = 0 ] || stop "paced: status $(cat "$work/paced.status")"
  "$check" stopped "$work/paced-record/0000.png" "$work/whole/0000.png" >"$work/paced.check" ||
    stop "paced: image 0 was not stopped part way: $(cat "$work/paced.check")"
  column=$(sed -n 's/^stopped after column //p' "$work/paced.check")
  [ "${column:-0}" -ge 30 ] && [ "${column:-0}" -le 600 ] ||
    stop "paced: stopped after column ${column:-?}, not about half way"
  cmp -s "$work/paced-record/0000.png" "$work/paced-record/0001.png" ||
    stop "paced: Esc changed the picture before the end"
  echo "ok: a key typed half way through a paced image stops it after column $column"
fi

# Keys from a pipe that never ends: the terminal only shows, and Esc
# typed at it ends the program as closing a window does.
mkfifo "$work/keys.fifo"
pane_input="$work/keys.fifo"
start fifo
pane_input=
wait_for fifo "Image No. 0 / 16"
tm send-keys -t fifo a C-c
sleep 0.5
[ -e "$work/fifo.status" ] && stop "fifo: a or Ctrl+C typed at the terminal ended the program"
tm send-keys -t fifo Escape
expect_restored fifo
[ "$(cat "$work/fifo.status")" = 0 ] || stop "fifo: status $(cat "$work/fifo.status"), not 0"
echo "ok: with keys from a pipe, Esc at the terminal ends the program"

# modes NAME: the pane's alternate screen and cursor flags.
modes() { tm display-message -p -t "$1" '#{alternate_on} #{cursor_flag}'; }
wait_for_modes() {  # NAME MODES WHAT
  tries=0
  until [ "$(modes "$1")" = "$2" ]; do
    tries=$((tries + 1))
    [ $tries -gt 300 ] && stop "$1: $3: the pane's modes are \"$(modes "$1")\", not \"$2\""
    sleep 0.1
  done
}

# SIGTSTP gives the terminal back and stops; SIGCONT takes it again: raw
# keys (a is read at once, Esc ends) and the picture redrawn.
start stopped
wait_for stopped "Image No. 0 / 16"
wait_for_file "$work/stopped.pid" "stopped: no pid"
pid=$(cat "$work/stopped.pid")
pane_tty=$(tm display-message -p -t stopped '#{pane_tty}')
kill -TSTP "$pid"
wait_for_modes stopped "0 1" "after SIGTSTP"
[ "$(stty -g <"$pane_tty")" = "$(cat "$work/stopped.stty-before")" ] ||
  stop "stopped: the terminal's settings are not back while the program is stopped"
kill -CONT "$pid"
wait_for_modes stopped "1 0" "after SIGCONT"
wait_for stopped "Image No. 0 / 16"
tm send-keys -t stopped a
wait_for stopped "Image No. 1 / 16"
tm send-keys -t stopped Escape
expect_restored stopped
[ "$(cat "$work/stopped.status")" = 0 ] || stop "stopped: status $(cat "$work/stopped.status")"
echo "ok: SIGTSTP gives the terminal back, SIGCONT takes it again"

# A terminal that stops reading (tmux itself stopped, as a hung connection
# would be): the picture's writes wait, and SIGTERM still ends the run, by
# that signal.
start hung
wait_for hung "Image No. 0 / 16"
wait_for_file "$work/hung.pid" "hung: no pid"
pid=$(cat "$work/hung.pid")
server=$(tm display-message -p -t hung '#{pid}')
kill -STOP "$server"
# Resizing makes the program draw the picture again, into a terminal that
# no longer takes it.
kill -WINCH "$pid"
sleep 1
kill -TERM "$pid"
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ]; then
    kill -CONT "$server"
    stop "hung: SIGTERM did not end the program within 10 s while the terminal stopped reading"
  fi
  sleep 0.1
done
kill -CONT "$server"
wait_for_file "$work/hung.status" "hung: no status"
[ "$(cat "$work/hung.status")" = 143 ] || stop "hung: status $(cat "$work/hung.status"), not 143"
echo "ok: SIGTERM ends the run while the terminal does not read"

# visible_cells: the pane's lines as what each cell shows, one a line: a
# blank by its background alone, since the foreground a terminal keeps for
# it is never seen, and a block drawn as its complement in swapped colours
# (▐ for ▌, ▀ for ▄, ▔ for ▇, ▕ for ▉, ▞ for ▚) as the one it shows.
visible_cells() {
  perl -CSD -ne "$sgr_perl"'
    chomp;
    ($fg, $bg) = ("", "");
    my %flip = ("\x{2590}" => "\x{258C}", "\x{2580}" => "\x{2584}", "\x{2594}" => "\x{2587}",
                "\x{2595}" => "\x{2589}", "\x{259E}" => "\x{259A}");
    while (/\G(?:\e\[([0-9;]*)m|(.))/gc) {
      if (defined $1) { sgr($1) }
      elsif ($2 eq " ") { print " on $bg\n" }
      elsif (exists $flip{$2}) { print "$flip{$2} $bg on $fg\n" }
      else { print "$2 $fg on $bg\n" }
    }
    print "--\n"'
}

# A held A, 30 times a second, in a large pane in 24-bit colour: the
# pictures the terminal had no time for are skipped, and what stays is the
# last image whole. Its caption is the number the title says, and the
# pane is the same when the program draws that picture again on a cleared
# terminal (as it does after a resize), so no cell was left from an
# earlier picture.
pane_size=200x60
start held - truecolor
pane_size=100x40
wait_for held "Image No. 0 / 16"
for _ in $(seq 45); do
  tm send-keys -t held a
  sleep 0.033
done
wait_for held "Image No."
number=$(tm display-message -p -t held '#{pane_title}' | sed -n 's|^ripple — image \([0-9]*\)/16.*|\1|p')
[ -n "$number" ] && [ "$number" -gt 0 ] || stop "held: the title is not that of an image after 0"
grep -qF "Image No. $number / 16" "$work/pane" || stop "held: the caption is not image $number's"
picture_lines | visible_cells >"$work/held-last"
[ "$(grep -c "^--$" "$work/held-last")" -ge 50 ] || stop "held: the picture is not whole"
tm resize-window -t held -x 199 -y 60 || stop "held: tmux cannot resize"
sleep 0.3
tm resize-window -t held -x 200 -y 60 || stop "held: tmux cannot resize"
wait_for held "Image No. $number / 16"
picture_lines | visible_cells | cmp -s - "$work/held-last" ||
  stop "held: the picture left by the held key differs from the same screen drawn afresh"
tm send-keys -t held Escape
expect_restored held
echo "ok: a held A leaves image $number whole, as drawn afresh"

# Job control at an interactive shell: a job started in the background
# stops before it touches the terminal, as other terminal programs do (the
# shell says "Stopped"); fg brings it to the terminal, and a request to end
# the stopped job (the shell continues it) ends it by that signal, with
# nothing said and the terminal as it was.
tm new-session -d -s jobs -x 100 -y 40 \
  "env -u LANG -u LC_ALL -u LC_CTYPE PS1='$ ' bash --norc --noprofile -i" ||
  stop "jobs: tmux did not start"
shell_line() {  # TEXT: typed at the shell of the jobs pane, then Enter
  tm send-keys -t jobs -l "$1"
  tm send-keys -t jobs Enter
}
shell_line "stty -g >'$work/jobs.stty-before'"
# The shell may not have seen the job continue when wait starts, and wait
# then returns at once with the stop's status (128 + SIGTTOU): wait again.
wait_job="for _ in 1 2 3 4 5 6 7 8 9 10; do wait \$pid; s=\$?; [ \$s != 150 ] && break; sleep 0.2; done; echo \$s >'$work/jobs.status'"
for signal in TERM:15 HUP:1; do
  expected=$((128 + ${signal#*:}))
  signal=${signal%:*}
  rm -f "$work/jobs.status"
  shell_line "'$ripple' --display=terminal 2>'$work/jobs-$signal.err' & pid=\$!; sleep 1; jobs -l >'$work/jobs-$signal.list'; kill -$signal %1; $wait_job"
  wait_for_file "$work/jobs.status" "jobs: $signal: the background job did not end"
  grep -q "Stopped" "$work/jobs-$signal.list" ||
    stop "jobs: $signal: the background job did not stop: $(cat "$work/jobs-$signal.list")"
  [ "$(cat "$work/jobs.status")" = "$expected" ] ||
    stop "jobs: $signal: status $(cat "$work/jobs.status"), expected $expected"
  [ -s "$work/jobs-$signal.err" ] && stop "jobs: $signal: ripple wrote to stderr"
done
rm -f "$work/jobs.status"
shell_line "'$ripple' --display=terminal 2>'$work/jobs-fg.err' & sleep 1; fg; echo \$? >'$work/jobs.status'"
wait_for jobs "Image No. 0 / 16"
tm send-keys -t jobs a
wait_for jobs "Image No. 1 / 16"
tm send-keys -t jobs Escape
wait_for_file "$work/jobs.status" "jobs: fg: the job did not end after Esc"
[ "$(cat "$work/jobs.status")" = 0 ] || stop "jobs: fg: status $(cat "$work/jobs.status")"
[ -s "$work/jobs-fg.err" ] && stop "jobs: fg: ripple wrote to stderr"
shell_line "stty -g >'$work/jobs.stty-after'"
wait_for_file "$work/jobs.stty-after" "jobs: the shell did not answer"
cmp -s "$work/jobs.stty-before" "$work/jobs.stty-after" || stop "jobs: terminal settings not restored"
echo "ok: a background job stops until fg, and SIGTERM or SIGHUP ends it by that signal"

# The player: --play=10 moves the captions on by themselves and says so in
# the title; Space pauses them where they are and plays again.
pane_size=100x40
start play - "" --play=10
tries=0
until tm display-message -p -t play '#{pane_title}' | grep -qF "▶ 10/s"; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && stop "play: the title \"$(tm display-message -p -t play '#{pane_title}')\" does not say it plays"
  sleep 0.1
done
shown_number() {  # the image number of the captions in the pane
  capture play
  sed -n 's|.*Image No\. \([0-9]*\) / 16.*|\1|p' "$work/pane" | head -n 1
}
# The title is set as the terminal is taken, before the first picture is
# written; a slow build (the sanitizers') may show it well before that.
tries=0
until first=$(shown_number) && [ -n "$first" ]; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && stop "play: no captions in the pane"
  sleep 0.1
done
sleep 1
second=$(shown_number)
[ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ] ||
  stop "play: the captions did not move on by themselves: $first, then $second"
tm send-keys -t play Space
tries=0
until tm display-message -p -t play '#{pane_title}' | grep -qF "⏸"; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && stop "play: Space did not pause"
  sleep 0.1
done
# Space may come while the next image is being drawn: the player pauses
# on that image, whose picture can reach the pane after the title. So the
# image it paused at is the number once two looks 0.3 s apart agree; at
# 10 images a second a player that did not pause never gives that.
settled shown_number "play: paused, the captions kept moving on"
paused=$settled
sleep 1
[ "$(shown_number)" = "$paused" ] || stop "play: paused, the captions moved on"
tm send-keys -t play Space
sleep 1
[ "$(shown_number)" != "$paused" ] || stop "play: playing again, the captions stayed"
# Esc typed while an image is being drawn only stops that image, as any
# key does; while playing that can happen, and the user types it again,
# but not before the program has had time to end (slower under a
# sanitizer), or the Esc would reach the shell after it.
tries=0
until [ -s "$work/play.status" ]; do
  [ $((tries % 30)) -eq 0 ] && tm send-keys -t play Escape
  tries=$((tries + 1))
  [ $tries -gt 300 ] && stop "play: Esc did not end the program"
  sleep 0.1
done
expect_restored play
[ -s "$work/play.err" ] && stop "play: ripple wrote to stderr"
[ "$(cat "$work/play.status")" = 0 ] || stop "play: status $(cat "$work/play.status")"
echo "ok: --play moves the captions on ($first, then $second), Space pauses at $paused and plays again"

# Under script(1), as a CI job runs: a plain shell's background job is in
# the terminal's foreground and shows the picture; SIGTERM gives the
# terminal back and ends it by that signal.
if command -v script >/dev/null 2>&1; then
  {
    echo "stty -g >'$work/scripted.stty-before'"
    echo "env -u LANG -u LC_ALL TERM=xterm-256color '$ripple' --display=terminal 2>'$work/scripted.err' &"
    echo 'pid=$!'
    echo 'sleep 1'
    echo 'kill -TERM $pid'
    echo 'wait $pid'
    echo "echo \$? >'$work/scripted.status'"
    echo "stty -g >'$work/scripted.stty-after'"
  } >"$work/scripted.sh"
  script -qec "sh '$work/scripted.sh'" /dev/null </dev/null >"$work/scripted.out" 2>&1 ||
    stop "script: status $?"
  [ "$(cat "$work/scripted.status" 2>/dev/null)" = 143 ] ||
    stop "script: status $(cat "$work/scripted.status" 2>/dev/null), expected 143"
  cmp -s "$work/scripted.stty-before" "$work/scripted.stty-after" ||
    stop "script: terminal settings not restored"
  grep -qF "$(printf '\033[?1049l')" "$work/scripted.out" || stop "script: the main screen not put back"
  [ -s "$work/scripted.err" ] && stop "script: ripple wrote to stderr"
  echo "ok: under script, SIGTERM gives the terminal back and ends by the signal"
fi

echo "all passed"
