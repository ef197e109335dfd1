#!/usr/bin/env bash
# A window smaller than 80 x 25 shows a notice, whole down to 20 x 5; keys
# typed meanwhile are kept, and the whole screen comes back when the window
# is large enough.
. "$(dirname "$0")/lib.sh"

make_handover
start_pane "'$BIN/label' '$WORK/handover'; read _"
wait_screen "QUILLORY LABEL MENU"
tm resize-window -t main -x 60 -y 20
wait_screen "please make the window larger."
send Down
tm resize-window -t main -x 20 -y 5
wait_until "the notice whole in 20 x 5" eval '[ "$(tm capture-pane -p -t main)" = "This window is
20 x 5. The screen
needs 80 x 25:
please make the
window larger." ]'
tm resize-window -t main -x 80 -y 25
wait_screen "QUILLORY LABEL MENU"
wait_until "the menu's box back whole" has_text 18 20 "╚════════════════════════════════════════╝"
wait_until "STRIPB highlighted by the key typed meanwhile" is_highlighted 10 "2  STRIPB"
