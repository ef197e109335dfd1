#!/usr/bin/env bash
# A hand-over file whose name starts with "-" goes round intact: label,
# given it after "--", starts STRIPA with it, and STRIPA at Exit starts
# label with it again, neither taking it for an option.
. "$(dirname "$0")/../terminal/lib.sh"

make_handover
mkdir -p "$WORK/run"
cp "$WORK/handover" "$WORK/run/-h"
start_pane "cd '$WORK/run' && '$BIN/label' -- -h; echo \$? >'$WORK/status'; read _"
wait_screen "QUILLORY LABEL MENU"
send 1
wait_text 24 29 ' DATA FILES - C:\LABELS\'
send Left
wait_until "EXIT T0 MENU highlighted" is_highlighted 12 "EXIT T0 MENU"
send Enter
wait_screen "QUILLORY LABEL MENU"
send q
wait_file "$WORK/status"
[ "$(cat "$WORK/status")" = 0 ] || fail "label ended with status $(cat "$WORK/status")"
