#!/usr/bin/env bash
# Keys typed ahead survive the hand-over by exec, both ways: a key that
# starts a label program from LABEL's menu and the keys after it, sent in
# one go, reach the label program; EXIT T0 MENU and the key that picks the
# next program, sent in one go, start that program from LABEL.
. "$(dirname "$0")/lib.sh"

# running PROGRAM: PROGRAM runs on the pane's terminal now.
running() { ps -o comm= -t "$(pane_format '#{pane_tty}')" | grep -qx "$1"; }

make_handover
start_pane "'$BIN/label' '$WORK/handover'; echo \$? >'$WORK/status'; read _"
wait_screen "QUILLORY LABEL MENU"

FAIL_CONTEXT="LABEL to STRIPA"
send 1 Right
wait_until "STRIPA" running stripa
wait_text 24 29 ' DATA FILES - C:\LABELS\'
wait_until "LOAD NEW LABEL highlighted" is_highlighted 12 "LOAD NEW LABEL"

FAIL_CONTEXT="STRIPA to LABEL to STRIPB"
send Left Left Enter 2 Right Right
wait_until "STRIPB" running stripb
wait_text 24 29 ' DATA FILES - C:\LABELS\'
wait_until "SAVE NEW LABEL highlighted" is_highlighted 12 "SAVE NEW LABEL"

FAIL_CONTEXT="STRIPB to LABEL, quit"
send Left Left Left Enter q
wait_file "$WORK/status"
[ "$(cat "$WORK/status")" = 0 ] || fail "LABEL ended with status $(cat "$WORK/status")"
