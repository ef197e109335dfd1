#!/usr/bin/env bash
# LABEL starts STRIPA with its hand-over file; the menu bar walks with the
# arrow keys; EXIT T0 MENU hands back to LABEL, which quits on Q.
. "$(dirname "$0")/lib.sh"

make_handover
start_pane "'$BIN/label' '$WORK/handover'; echo \$? >'$WORK/status'; read _"
wait_screen "QUILLORY LABEL MENU"
send Enter
wait_text 24 29 ' DATA FILES - C:\LABELS\'
wait_until "ENTER NEW LABEL highlighted" is_highlighted 12 "ENTER NEW LABEL"

send Right
wait_until "LOAD NEW LABEL highlighted" is_highlighted 12 "LOAD NEW LABEL"
send Right Right Right
wait_until "ENTER NEW LABEL after four Right" is_highlighted 12 "ENTER NEW LABEL"
send Left
wait_until "EXIT T0 MENU after Left from the first item" is_highlighted 12 "EXIT T0 MENU"
send Left
wait_until "SAVE NEW LABEL after Left from EXIT" is_highlighted 12 "SAVE NEW LABEL"
send Right
wait_until "EXIT T0 MENU again" is_highlighted 12 "EXIT T0 MENU"
send Enter

wait_screen "QUILLORY LABEL MENU"
send q
wait_file "$WORK/status"
[ "$(cat "$WORK/status")" = 0 ] || fail "LABEL ended with status $(cat "$WORK/status")"
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"
