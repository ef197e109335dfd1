#!/usr/bin/env bash
# Job control in an interactive shell: SIGTSTP gives the terminal back (its
# settings as before the program started, the normal screen, the cursor)
# before the program stops; after `fg` the program has the terminal in its
# own modes again, the screen painted whole as it was, and what was going
# on goes on: a label line being typed takes the next key, and a print job
# prints on and stops on Esc. Ctrl-Z typed at the keyboard is a key the
# field refuses, not a stop.
. "$(dirname "$0")/lib.sh"

make_handover
# A printer that takes its time, so that the job is still printing when it
# is stopped and continued.
sed -i "s%^device LPT1=.*%device LPT1=|while IFS= read -r l; do echo \"\$l\" >>'$WORK/printed'; sleep 0.001; done%" \
  "$WORK/handover"
start_pane "PS1='READY\$ ' exec bash --norc --noprofile -i"
wait_screen 'READY$'
tty=$(pane_format '#{pane_tty}')

# The pid of the label program on the pane's terminal.
program_pid() { ps -o pid=,comm= -t "$tty" | awk '$2 == "stripa" { print $1 }'; }
# How the process is: R or S runs, T is stopped.
program_state() { ps -o stat= -p "$1" | cut -c1; }
is_stopped() { [ "$(program_state "$1")" = T ]; }
# The terminal is in the program's modes: no line editing, no echo.
in_program_modes() { stty -a -F "$tty" | tr ' ;' '\n\n' | grep -qx -- -icanon &&
  stty -a -F "$tty" | tr ' ;' '\n\n' | grep -qx -- -echo; }
copies_shown() { row_text 22 | sed -n 's/.*\[ *\([0-9]*\) *\].*/\1/p'; }

# stop_and_check WHERE: SIGTSTP, then the shell's prompt with the terminal
# as it was before the program started.
stop_and_check() {
  FAIL_CONTEXT="stopped at the $1"
  rm -f "$WORK/stty-stopped"
  kill -TSTP "$pid"
  wait_until "the program stopped" is_stopped "$pid"
  wait_screen "Stopped"
  [ "$(pane_format '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"
  [ "$(pane_format '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
  send -l "stty -a >'$WORK/stty-stopped'"
  send Enter
  wait_file "$WORK/stty-stopped"
  cmp -s "$WORK/stty-before" "$WORK/stty-stopped" || {
    diff "$WORK/stty-before" "$WORK/stty-stopped" >&2
    fail "the terminal's settings differ from those before the program started"
  }
}

# continue_and_check WHERE: fg, then the program's modes and its whole screen again.
continue_and_check() {
  FAIL_CONTEXT="continued at the $1"
  send -l "fg"
  send Enter
  wait_until "the terminal in the program's modes" in_program_modes
  [ "$(pane_format '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
}

send -l "stty -a >'$WORK/stty-before'; '$BIN/stripa' '$WORK/handover'"
send Enter
wait_text 24 29 ' DATA FILES - C:\LABELS\'
pid=$(program_pid)
[ -n "$pid" ] || fail "no stripa on the terminal"

# A label line being typed.
send Enter Enter Enter y
wait_text 1 30 ' DATA FILES - C:LABELS\'
send -l MID
wait_text 3 20 "MID"
visible_rows >"$WORK/before-stop"
stop_and_check "label line"
continue_and_check "label line"
wait_until "the screen as it was before the stop" \
  eval '[ "$(visible_rows)" = "$(cat "$WORK/before-stop")" ]'
send -l X
wait_text 3 20 "MIDX"

FAIL_CONTEXT="Ctrl-Z at the keyboard"
send C-z
send -l Y
wait_text 3 20 "MIDXY"
is_stopped "$pid" && fail "Ctrl-Z stopped the program"
has_text 3 20 "MIDXY." || fail "Ctrl-Z went into the line: $(row_text 3)"

# A print job of many copies.
send Enter
wait_screen "PRINT THIS LABEL?"
send y
wait_screen "TYPE HOW MANY LABELS TO PRINT"
send 9 9 9 9 Enter
wait_until "copies printing" eval '[ "$(copies_shown)" -gt 5 ] 2>/dev/null'
stop_and_check "print job"
continue_and_check "print job"
FAIL_CONTEXT="the print job continued"
wait_until "the copies counted on the screen again" eval '[ -n "$(copies_shown)" ]'
shown=$(copies_shown)
wait_until "more copies after fg" eval '[ "$(copies_shown)" -gt "$shown" ] 2>/dev/null'
send Escape
wait_until "the menu bar after Esc" is_highlighted 12 "ENTER NEW LABEL"
[ "$(wc -l <"$WORK/printed")" -lt 9999 ] || fail "Esc did not stop the job"

# Exit, and LABEL quits: the shell's prompt, in the shell's modes.
FAIL_CONTEXT="the end"
send Left Enter
wait_screen "QUILLORY LABEL MENU"
send q
wait_screen 'READY$'
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"
