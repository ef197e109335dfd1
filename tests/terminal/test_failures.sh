#!/usr/bin/env bash
# The ways a label program stops short: a malformed hand-over file (one line
# naming file and line, status 2, the screen untouched) and a menu program
# that cannot be started at Exit (terminal restored, one line, status 1).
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
