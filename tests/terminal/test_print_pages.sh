#!/usr/bin/env bash
# STRIPA on the real terminal prints to a printer that takes pages: the
# file behind LPT1 is replaced by each job with a PDF, a page a copy, whose
# text is the label's; the test label is a document of one page.
. "$(dirname "$0")/lib.sh"

command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null || {
  echo "poppler-utils not installed: skipped"
  exit 0
}
make_handover
echo "pages LPT1=pdf" >>"$WORK/handover"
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

pages() { pdfinfo "$WORK/PRINTER.PRN" 2>/dev/null | sed -n 's/^Pages: *//p'; }
send 0 Enter
wait_until "the test label in the file" test -s "$WORK/PRINTER.PRN"
[ "$(pages)" = 1 ] || fail "the test label is not one page: $(pages)"
wait_text 17 8 "LPT1"
send 3 Enter
wait_until "the menu bar after the job" is_highlighted 12 "ENTER NEW LABEL"
[ "$(pages)" = 3 ] || fail "three copies are not three pages: $(pages)"
[ "$(pdftotext "$WORK/PRINTER.PRN" - | grep -c HELLO)" = 3 ] || fail "the pages' text is not the label's"
# Nothing is left beside the file.
[ "$(ls "$WORK" | grep -c PRINTER)" = 1 ] || fail "a file was left beside the target: $(ls "$WORK")"
