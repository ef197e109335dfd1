#!/usr/bin/env bash
# Printing on the real terminal to targets that are slow, stall, stop
# reading or never end: the printing panel and the copy count stay on the
# screen while the job waits, Esc on a slow printer stops close to the label
# it is printing, a command that stops reading is a failure, and a printer
# command still running is ended with its process group when the program is
# ended by a signal or by closing its terminal.
. "$(dirname "$0")/lib.sh"

make_handover
PRN="$WORK/LPT1.target"

# point_lpt1 TARGET: the device line of LPT1.
point_lpt1() { sed -i "s#^device LPT1=.*#device LPT1=$1#" "$WORK/handover"; }

# to_print_screen: STRIPA from its start to the print screen with a label of
# one line, HELLO (9 bytes a label).
to_print_screen() {
  start_pane "'$BIN/stripa' '$WORK/handover'; echo STATUS \$?; read _"
  wait_until "ENTER NEW LABEL highlighted" is_highlighted 12 "ENTER NEW LABEL"
  send Enter
  send Enter
  send Enter
  send y
  send H E L L O Enter
  send Y
  wait_text 17 8 "LPT1"
}

program_pid() { pgrep -f "^$BIN/stripa $WORK/handover" | head -1; }
gone() { ! pgrep -f "$1" >/dev/null; }

# 1. A command that takes the job and then 3 seconds to end: the panel and
# the count of all five copies are on the screen meanwhile.
FAIL_CONTEXT="sleep 3"
point_lpt1 "|cat >/dev/null; sleep 3"
to_print_screen
send 5 Enter
wait_screen "THE LABELS ARE ON THEIR WAY TO THE PRINTER"
wait_text 22 53 " 5 "
wait_until "the menu bar after the job" is_highlighted 12 "ENTER NEW LABEL"

# 2. A command that stops reading after one byte: a failure, never a job done.
FAIL_CONTEXT="head -c 1"
point_lpt1 "|head -c 1 >/dev/null"
to_print_screen
send 9 9 9 9 Enter
wait_screen "PRINTER NOT ANSWERING"
wait_text 17 8 "LPT1"

# 3. A slow FIFO reader (20 bytes every 50 ms): Esc stops the job at once,
# and the reader gets whole labels, only a few more than it had taken.
FAIL_CONTEXT="slow FIFO"
mkfifo "$WORK/FIFO"
: >"$WORK/OUT"
(
  exec 3<"$WORK/FIFO"
  while :; do
    n=$(dd bs=20 count=1 <&3 2>/dev/null | tee -a "$WORK/OUT" | wc -c)
    [ "$n" -gt 0 ] || break
    sleep 0.05
  done
) &
READER=$!
point_lpt1 "$WORK/FIFO"
to_print_screen
send 5 0 0 Enter
taking() { [ "$(stat -c %s "$WORK/OUT")" -ge 100 ]; }
wait_until "the reader taking labels" taking
escAt=$(date +%s%N)
send Escape
wait_until "the menu bar after Esc" is_highlighted 12 "ENTER NEW LABEL"
atEsc=$(stat -c %s "$WORK/OUT")
# Little is queued ahead of so slow a reader: the rest of the label being
# handed over goes quickly.
tookMs=$((($(date +%s%N) - escAt) / 1000000))
[ "$tookMs" -le 3000 ] || fail "the menu bar came ${tookMs} ms after Esc"
reader_done() { ! kill -0 "$READER" 2>/dev/null; }
wait_until "the reader at the end of the FIFO" reader_done
total=$(stat -c %s "$WORK/OUT")
[ $((total % 9)) -eq 0 ] || fail "the reader got part of a label: $total bytes"
[ "$total" -lt $((500 * 9)) ] || fail "Esc did not stop the job"
# What was queued ahead of the reader when Esc came: a fraction of a second.
[ $((total - atEsc)) -le 600 ] || fail "$((total - atEsc)) bytes came after Esc"
rm -f "$WORK/FIFO"

# 4. A command that never ends, and one it started: both end with the
# program, on SIGTERM and when the terminal goes.
for way in TERM HUP; do
  FAIL_CONTEXT="sleep 300, $way"
  point_lpt1 "|sleep 301 \& exec sleep 302"
  to_print_screen
  send 1 Enter
  wait_until "the printer command" pgrep -f "^sleep 302" >/dev/null
  pgrep -f "^sleep 301" >/dev/null || fail "the background command did not start"
  if [ "$way" = TERM ]; then
    kill -TERM "$(program_pid)"
  else
    tm kill-server
  fi
  wait_until "sleep 302 gone" gone "^sleep 302"
  wait_until "sleep 301 gone" gone "^sleep 301"
done
