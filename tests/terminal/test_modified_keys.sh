#!/usr/bin/env bash
# Keys with Ctrl or Alt are keys of their own on a real terminal: in a label
# line, Ctrl-End, Ctrl-Home, Ctrl-Del and Alt with a letter or digit are
# refused and leave the typed text where it is
# (Ctrl-End acting as End would erase the label). Shift with Home and End
# is Home and End.
. "$(dirname "$0")/lib.sh"

make_handover
start_pane "'$BIN/stripa' '$WORK/handover'; echo \$? >'$WORK/status'; read _"
wait_until "ENTER NEW LABEL highlighted" is_highlighted 12 "ENTER NEW LABEL"
send Enter Enter Enter
wait_screen "USE THE LABEL SIZE CHOSEN BELOW?"
send y
wait_text 3 17 "►"
send -l KEEP
wait_text 3 20 "KEEP."

send C-End
send -l X
wait_text 3 20 "KEEPX."
send C-Home C-DC
send -l Y
wait_text 3 20 "KEEPXY."
send M-a M-1
send -l Z
wait_text 3 20 "KEEPXYZ."

# Shift-Home is Home: the line starts again, filled with dots.
send S-Home
wait_text 3 20 "......................."
send -l N
wait_text 3 20 "N......"
# Shift-End is End: the label text goes and the menu bar comes back.
send S-End
wait_until "the menu bar after Shift-End" is_highlighted 12 "ENTER NEW LABEL"
