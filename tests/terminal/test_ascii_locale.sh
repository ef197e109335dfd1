#!/usr/bin/env bash
# Where the locale is not UTF-8, box characters come out in the terminal's
# own line drawing and nothing but ASCII reaches the screen.
. "$(dirname "$0")/lib.sh"

make_handover
start_pane "'$BIN/label' '$WORK/handover'; read _" C
wait_screen "QUILLORY LABEL MENU"
# tmux shows line-drawing cells by their ASCII letters: l q k for a top edge.
has_text 5 20 "lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk" || fail "box top not in line drawing"
if tm capture-pane -p -t main | LC_ALL=C grep -q $'[\x80-\xff]'; then fail "bytes above 127 on the screen"; fi
