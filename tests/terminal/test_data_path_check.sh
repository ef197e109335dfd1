#!/usr/bin/env bash
# The data path check on a real terminal: a drive without a mount, a data
# directory that is missing, and one that nobody may write (whoever runs the
# program, root included) stop the save and the load before the name is
# asked for: "DISK OR DRIVE NOT READY" at row 17, column 10, then the menu
# bar; nothing is written anywhere.
. "$(dirname "$0")/lib.sh"

make_handover
base=$(cat "$WORK/handover")

# check_fails WHAT HANDOVER_TEXT: the save and the load of STRIPA both stop.
check_fails() {
  FAIL_CONTEXT=$1
  printf '%s\n' "$2" >"$WORK/handover"
  start_pane "'$BIN/stripa' '$WORK/handover'; read _"
  wait_until "the menu bar" is_highlighted 12 'ENTER NEW LABEL'
  send Right Right Enter
  wait_text 21 10 'NAME OF FILE TO BE SAVED ?'
  wait_text 17 10 'DISK OR DRIVE NOT READY'
  screen_lacks 'DATA PATH:' || fail "the save went on past the check"
  wait_until "the menu bar after the save" is_highlighted 12 'ENTER NEW LABEL'
  send Right Enter
  wait_text 2 5 'DATA DRIVE\PATH = '
  wait_text 17 10 'DISK OR DRIVE NOT READY'
  wait_until "the menu bar after the load" is_highlighted 12 'ENTER NEW LABEL'
}

check_fails "drive without a mount" "${base/0=C/0=D}"
check_fails "data directory missing" "${base/3=LABELS/3=NOPE}"
chmod a-w "$WORK/C/LABELS"
check_fails "data directory marked read-only" "$base"
chmod u+w "$WORK/C/LABELS"
FAIL_CONTEXT="after the checks"
[ -z "$(ls -A "$WORK/C/LABELS")" ] || fail "files were written: $(ls -A "$WORK/C/LABELS")"
if [ -e "$WORK/C/INTAL.LB1" ] || [ -e "$WORK/C/NOPE" ]; then fail "something was written on drive C"; fi
