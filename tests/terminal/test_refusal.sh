#!/usr/bin/env bash
# A label program started without a hand-over file shows the refusal notice,
# ends with status 0 and leaves the notice on the terminal's normal screen.
. "$(dirname "$0")/lib.sh"

start_pane "'$BIN/stripa'; echo \$? >'$WORK/status'; read _"
wait_file "$WORK/status"
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status"), not 0"
has_text 8 18 " THIS PROGRAM MUST BE ACCESSED FROM QUILLORY MENU." || fail "first line of the notice"
has_text 10 20 "TO RUN QUILLORY ENTER QLRY OR QLRYX AT PROMPT." || fail "second line of the notice"
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"
[ "$(pane_format '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
