#!/usr/bin/env bash
# A save under a file-size limit (ulimit -f): the program is not ended by
# SIGXFSZ; the save reports a full disk (61), keeps the old file and leaves
# no new file behind; the program goes on and leaves the terminal in its
# normal mode. LABEL under such a limit cannot make its default hand-over
# file and says so.
. "$(dirname "$0")/lib.sh"

make_handover
sed -i "s|^menu=.*|menu=/bin/true|" "$WORK/handover"
printf 'OLD\r\n' >"$WORK/C/LABELS/KEEP.LB1"
start_pane "(ulimit -f 0; exec '$BIN/stripa' '$WORK/handover'); echo \$? >'$WORK/status'; stty -a >'$WORK/stty'; read _"
wait_until "ENTER NEW LABEL highlighted" is_highlighted 12 "ENTER NEW LABEL"
send Right Right Enter
wait_text 21 10 "NAME OF FILE TO BE SAVED ?"
send K E E P Enter
wait_text 8 15 "ERROR  61 IN LINE 11"
wait_until "the menu bar after the notice" is_highlighted 12 "ENTER NEW LABEL"
[ ! -e "$WORK/status" ] || fail "the program ended: status $(cat "$WORK/status")"
[ "$(cat "$WORK/C/LABELS/KEEP.LB1")" = $'OLD\r' ] || fail "the old file changed"
leftover=$(cd "$WORK/C/LABELS" && ls -A | grep -v -x -e KEEP.LB1 -e INTAL.LB1 || true)
[ -z "$leftover" ] || fail "left in the data directory: $leftover"

send Left Enter
wait_file "$WORK/status"
wait_file "$WORK/stty"
[ "$(cat "$WORK/status")" = 0 ] || fail "status $(cat "$WORK/status") at Exit, not 0"
tr ' ;' '\n\n' <"$WORK/stty" | grep -qx icanon || fail "terminal left in raw mode"
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"

# LABEL making its default hand-over file under the limit: one line, status
# 2, and no part of the file left.
FAIL_CONTEXT="default hand-over file"
out=$( (ulimit -f 0; XDG_DATA_HOME="$WORK/limited" exec "$BIN/label" </dev/null 2>&1 >/dev/null); echo "status $?")
[ "${out##*$'\n'}" = "status 2" ] || fail "LABEL: $out"
[ "$(printf '%s\n' "$out" | wc -l)" = 2 ] || fail "LABEL should say one line: $out"
[ -z "$(ls -A "$WORK/limited/quillory" | grep -v -x C)" ] || fail "left: $(ls -A "$WORK/limited/quillory")"
