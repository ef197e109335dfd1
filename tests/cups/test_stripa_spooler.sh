#!/usr/bin/env bash
# STRIPA on the real terminal printing to a print spooler queue (cups:QUEUE
# on a cupsd of the test's own): out of paper and an off-line printer come
# back as their printer notices with the job gone from the queue; the next
# job prints its bytes exactly; and Esc while the PRINTING panel waits for a
# printer that takes nothing cancels the job at the spooler.
#   test_stripa_spooler.sh BIN_DIR
. "$(dirname "$0")/../terminal/lib.sh"
. "$(dirname "$0")/spooler.sh"
trap 'spooler_cleanup; cleanup' EXIT

spooler_start
make_handover
sed -i "s|^device LPT1=.*|device LPT1=cups:$QUEUE|" "$WORK/handover"

queue_empty() { [ -z "$(spooler_jobs)" ]; }
printed_count() { find "$SPOOL/out" -name 'job-*' ! -name '*.part' | wc -l; }

# From the menu bar: a new one-line label HELLO, to the print screen.
new_label() {
  wait_until "ENTER NEW LABEL highlighted" is_highlighted 12 "ENTER NEW LABEL"
  send Enter
  send Enter
  send Enter
  send y
  send H E L L O Enter
  send Y
  wait_text 17 8 "LPT1"
}

start_pane "'$BIN/stripa' '$WORK/handover'; read _"
new_label

FAIL_CONTEXT="out of paper"
spooler_mode media-empty
send 1 Enter
wait_screen "PRINTER FAULT OR OUT OF PAPER"
wait_until "the print screen again" screen_lacks "PRINTER FAULT OR OUT OF PAPER"
wait_text 17 8 "LPT1"
queue_empty || fail "a job is left in the queue: $(spooler_jobs)"

FAIL_CONTEXT="off-line"
spooler_mode offline
send 1 Enter
WAIT_SECONDS=15 wait_screen "PRINTER NOT ANSWERING"
wait_until "the print screen again" screen_lacks "PRINTER NOT ANSWERING"
queue_empty || fail "a job is left in the queue: $(spooler_jobs)"
[ "$(printed_count)" = 0 ] || fail "a failed job printed"

FAIL_CONTEXT="the next job"
spooler_mode print
send 2 Enter
wait_until "the menu bar after the job" is_highlighted 12 "ENTER NEW LABEL"
# The menu bar comes back only once the spooler reports the job printed.
[ "$(printed_count)" = 1 ] || fail "the job had not printed when the menu bar came back"
printf 'HELLO\r\n\r\nHELLO\r\n\r\n' >"$WORK/expected"
cmp "$WORK/expected" "$SPOOL"/out/job-* || {
  od -c "$SPOOL"/out/job-* >&2
  fail "the printed bytes differ"
}

FAIL_CONTEXT="Esc while the job waits for the printer"
new_label
spooler_mode silent
send 3 Enter
wait_screen "PRINTING"
printer_busy() { lpstat -p "$QUEUE" | grep -q 'now printing'; }
wait_until "the job at the printer" printer_busy
screen_has "ESC  ABANDON THE JOB" || fail "the PRINTING panel went away while the job waits"
send Escape
wait_until "the menu bar after Esc" is_highlighted 12 "ENTER NEW LABEL"
wait_until "the queue empty after Esc" queue_empty
[ "$(printed_count)" = 1 ] || fail "the cancelled job printed"

# A spooler that does not answer (stopped) while the job is started: Esc
# ends it within about half a second, and nothing of it prints once the
# spooler answers again.
FAIL_CONTEXT="Esc while the spooler does not answer"
new_label
spooler_mode print
kill -STOP "$SPOOLER_PID"
send 4 Enter
sleep 1
now_ms() { echo $(($(date +%s%N) / 1000000)); }
start=$(now_ms)
send Escape
wait_until "the menu bar after Esc" is_highlighted 12 "ENTER NEW LABEL"
took=$(($(now_ms) - start))
kill -CONT "$SPOOLER_PID"
[ $took -le 700 ] || fail "Esc took $took ms"
sleep 1
wait_until "the queue empty after Esc" queue_empty
[ "$(printed_count)" = 1 ] || fail "the job ended by Esc printed"

# A printer that takes pages, its spooler reached over a slow link so that
# a job of 9999 copies is still on its way when a key comes. Esc cancels
# the job: nothing of it prints or stays queued. End ends the document
# after the label it reached, and that prints: a whole PDF of fewer pages.
if command -v pdfinfo >/dev/null; then
  spooler_slow_link 524288
  echo "pages LPT1=pdf" >>"$WORK/handover"
  start_pane "CUPS_SERVER='$SLOW_SERVER' '$BIN/stripa' '$WORK/handover'; read _"
  spooler_mode print
  has_jobs() { [ -n "$(spooler_jobs)" ]; }
  before=$(printed_count)

  FAIL_CONTEXT="Esc during a page job"
  new_label
  send 9999 Enter
  wait_until "the job at the spooler" has_jobs
  send Escape
  wait_until "the menu bar after Esc" is_highlighted 12 "ENTER NEW LABEL"
  wait_until "the queue empty after Esc" queue_empty
  sleep 1
  [ "$(printed_count)" = "$before" ] || fail "the page job stopped by Esc printed"

  FAIL_CONTEXT="End during a page job"
  new_label
  send 9999 Enter
  wait_until "the job at the spooler" has_jobs
  send End
  WAIT_SECONDS=30 wait_until "the menu bar after End" is_highlighted 12 "ENTER NEW LABEL"
  queue_empty || fail "a job is left in the queue: $(spooler_jobs)"
  [ "$(printed_count)" = $((before + 1)) ] || fail "the page job ended by End did not print"
  newest=$(find "$SPOOL/out" -name 'job-*' ! -name '*.part' -printf '%f\n' | sort -t- -k2 -n | tail -1)
  pages=$(pdfinfo "$SPOOL/out/$newest" 2>/dev/null | sed -n 's/^Pages: *//p')
  [ -n "$pages" ] && [ "$pages" -gt 0 ] && [ "$pages" -lt 9999 ] ||
    fail "End in a job of 9999 pages printed '$pages' pages"
fi
