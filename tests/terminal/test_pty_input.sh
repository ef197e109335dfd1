#!/usr/bin/env bash
# Keys, pastes and characters as a terminal sends them, written to STRIPA's
# pty byte by byte at set times (pty_drive.py), the screen read in tmux:
# - a key whose bytes come 50 ms apart (a slow link) is still that key, as
#   is one whose rest came while the program was busy (stopped) past the
#   Esc time-out; with ESCDELAY=300 bytes 200 ms apart are one key too;
# - bracketed paste is on while the program runs and off when it ends;
#   pasted lines go into the label's lines, a line break as Enter, and the
#   review box after them is left to the user; what does not fit of a long
#   paste is dropped with one tone, and an Esc typed after it acts at once;
# - a character the field cannot take (the euro sign, Ctrl-Space) gives a
#   tone; e and a combining acute accent are typed as é.
. "$(dirname "$0")/lib.sh"

command -v python3 >/dev/null || fail "python3 is needed to drive the pty"
DRIVE="$(cd "$(dirname "$0")" && pwd)/pty_drive.py"

# start_driven [ENV...]: STRIPA on a pty of the driver's, in the pane.
start_driven() {
  rm -f "$WORK/ctl" "$WORK/out.log" "$WORK/status"
  mkfifo "$WORK/ctl"
  start_pane "env $* python3 '$DRIVE' '$WORK/ctl' '$WORK/out.log' '$WORK/status' -- '$BIN/stripa' '$WORK/handover'; read _"
  wait_until "the menu bar" is_highlighted 12 "ENTER NEW LABEL"
}
# drive COMMAND...: the driver's commands (w HEX, s MS, k SIGNAL), in order.
drive() { printf '%s\n' "$@" >"$WORK/ctl"; }
hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }
# The tones rung so far: the bell bytes the program wrote.
bells() { tr -cd '\a' <"$WORK/out.log" | wc -c; }
expect_bells() {
  local n
  n=$(bells)
  [ "$n" -eq "$1" ] || fail "$1 tones expected, $n rung"
}
# choose_stock W H: the label stock (width item W, height item H), and on.
choose_stock() {
  local keys=(Enter) i
  for ((i = 1; i < $1; i++)); do keys+=(Right); done
  keys+=(Enter)
  for ((i = 1; i < $2; i++)); do keys+=(Right); done
  send "${keys[@]}" Enter
  wait_screen "USE THE LABEL SIZE CHOSEN BELOW?"
  send y
  wait_text 3 17 "►"
}

make_handover

FAIL_CONTEXT="split keys"
start_driven
wait_until "bracketed paste on" grep -qF $'\e[?2004h' "$WORK/out.log"
choose_stock 1 2
send -l KEEP
wait_text 3 20 "KEEP."
# Home (ESC O H) over a slow link: 50 ms between its bytes.
drive "w 1b" "s 50" "w 4f" "s 50" "w 48"
wait_text 3 20 "......................."
send -l N
wait_text 3 20 "N......"
# Ins (ESC [ 2 ~), 50 ms between each byte: the review box.
drive "w 1b" "s 50" "w 5b" "s 50" "w 32" "s 50" "w 7e"
wait_screen "PRINT THIS LABEL?"
send n
wait_until "the review box gone" screen_lacks "PRINT THIS LABEL?"
FAIL_CONTEXT="a key finished while the program was busy"
# Home again, its rest coming while the program cannot look for keys (150
# ms stopped): the bytes that wait are read before the Esc is settled.
send -l AB
wait_text 3 20 "AB....."
drive "w 1b" "s 40" "k STOP" "s 150" "w 4f48" "s 40" "k CONT"
wait_text 3 20 "......................."
screen_lacks "ENTER NEW LABEL" || fail "the split key was taken for Esc"
expect_bells 0

FAIL_CONTEXT="characters a field cannot take"
send -l E
wait_text 3 20 "E......"
drive "w $(hex '€')" "s 100" "w 00" "s 100" "w $(hex 'é')" "w 65cc81" "s 100" "w $(hex 'x')"
wait_text 3 20 "Eééx..."
expect_bells 2

FAIL_CONTEXT="a paste into the 2-line label"
send Home
wait_text 3 20 "......................."
drive "w $(hex $'\e[200~1 MAIN ST\rNEW YORK\rNY 10001\e[201~')"
wait_text 4 20 "NEW YORK"
wait_screen "PRINT THIS LABEL?"
# The paste's "N" of "NY" answered nothing: the typed n does.
send n
wait_until "the review box gone" screen_lacks "PRINT THIS LABEL?"
has_text 3 20 "1 MAIN ST  " || fail "line 1 is not the pasted line"
has_text 4 20 "NEW YORK  " || fail "line 2 is not the pasted line"
expect_bells 3

FAIL_CONTEXT="bracketed paste off at the end"
send Escape
wait_until "the menu bar" is_highlighted 12 "ENTER NEW LABEL"
send Left Enter
wait_screen "QUILLORY LABEL MENU"
send q
wait_file "$WORK/status"
last=$(grep -aoE $'\e\\[\\?2004[hl]' "$WORK/out.log" | tail -1)
[ "$last" = $'\e[?2004l' ] || fail "bracketed paste left on"

FAIL_CONTEXT="ESCDELAY=300"
start_driven ESCDELAY=300
choose_stock 5 1
send -l KEEP
wait_text 3 20 "KEEP."
drive "w 1b" "s 200" "w 4f" "s 200" "w 48"
wait_text 3 20 "......................."
screen_lacks "ENTER NEW LABEL" || fail "the split key was taken for Esc"

FAIL_CONTEXT="a long paste into a 48-wide line"
drive "w $(hex $'\e[200~')$(printf '57%.0s' $(seq 2000))$(hex $'\e[201~')" "s 50" "w 1b"
wait_until "the menu bar after Esc" is_highlighted 12 "ENTER NEW LABEL"
expect_bells 1
