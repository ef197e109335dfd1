#!/usr/bin/env bash
# The ways a label program stops short: a malformed hand-over file (one line
# naming file and line, status 2, the screen untouched), a menu program
# that cannot be started at Exit (terminal restored, one line, status 1),
# and no TERM in the environment (one line saying so, status 2).
. "$(dirname "$0")/lib.sh"

printf '0=C\n1=1\nmount C=relative/dir\n' >"$WORK/bad"
status=0
"$BIN/stripa" "$WORK/bad" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" = 2 ] || fail "malformed hand-over file: status $status, not 2"
[ ! -s "$WORK/out" ] || fail "malformed hand-over file: something was written to the screen"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF "$WORK/bad:3" "$WORK/err" ||
  fail "malformed hand-over file: stderr should be one line naming $WORK/bad:3, was: $(cat "$WORK/err")"

make_handover
sed -i "s|^menu=.*|menu=$WORK/no-such-menu|" "$WORK/handover"
start_pane "'$BIN/stripa' '$WORK/handover' 2>'$WORK/err'; echo \$? >'$WORK/status'; stty -a >'$WORK/stty'; read _"
wait_text 24 29 ' DATA FILES - C:\LABELS\'
send Left Enter
wait_file "$WORK/status"
wait_file "$WORK/stty"
[ "$(cat "$WORK/status")" = 1 ] || fail "failed hand-over: status $(cat "$WORK/status"), not 1"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF "no-such-menu" "$WORK/err" ||
  fail "failed hand-over: stderr should be one line naming the menu program, was: $(cat "$WORK/err")"
tr ' ;' '\n\n' <"$WORK/stty" | grep -qx icanon || fail "failed hand-over: terminal left in raw mode"
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "failed hand-over: left on the alternate screen"

# No TERM: the line says so, and the terminal is as it was.
FAIL_CONTEXT="TERM unset"
rm -f "$WORK/status" "$WORK/stty"
start_pane "stty -a >'$WORK/stty-before'; env -u TERM '$BIN/stripa' '$WORK/handover' 2>'$WORK/err'; echo \$? >'$WORK/status'; stty -a >'$WORK/stty'; read _"
wait_file "$WORK/status"
wait_file "$WORK/stty"
[ "$(cat "$WORK/status")" = 2 ] || fail "status $(cat "$WORK/status"), not 2"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF "TERM is not set" "$WORK/err" ||
  fail "stderr should be one line saying TERM is not set, was: $(cat "$WORK/err")"
cmp -s "$WORK/stty-before" "$WORK/stty" || fail "the terminal's settings changed"
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"
