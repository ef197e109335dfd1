#!/usr/bin/env bash
# STRIPA on the real terminal prints a test label and then two copies of a
# one-line label to the file behind LPT1; the file keeps both jobs, byte for
# byte, and the menu bar follows the job.
. "$(dirname "$0")/lib.sh"

make_handover
start_pane "'$BIN/stripa' '$WORK/handover'; read _"
wait_until "ENTER NEW LABEL highlighted" is_highlighted 12 "ENTER NEW LABEL"

# The smallest stock, one line, Y at the review.
send Enter
send Enter
send Enter
send y
send H E L L O Enter
send Y
wait_text 17 8 "LPT1"
wait_text 17 65 "PRINTER 1"

send 0 Enter
wait_until "the test label in the file" test -s "$WORK/PRINTER.PRN"
wait_text 17 8 "LPT1"
send 2 Enter
wait_until "the menu bar after the job" is_highlighted 12 "ENTER NEW LABEL"

printf 'HELLO\r\n\r\nHELLO\r\n\r\nHELLO\r\n\r\n' >"$WORK/expected"
cmp "$WORK/expected" "$WORK/PRINTER.PRN" || {
  od -c "$WORK/PRINTER.PRN" >&2
  fail "the printed bytes differ"
}
