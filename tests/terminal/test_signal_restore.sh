#!/usr/bin/env bash
# A running label program ended by SIGTERM or SIGHUP leaves the terminal in
# its normal mode: line editing and echo on, the normal screen, the cursor.
. "$(dirname "$0")/lib.sh"

make_handover
for sig in TERM HUP; do
  rm -f "$WORK/pid" "$WORK/stty" "$WORK/status"
  start_pane "sh -c 'echo \$\$ >\"$WORK/pid\"; exec \"$BIN/stripa\" \"$WORK/handover\"'
stty -a >'$WORK/stty'; echo done >'$WORK/status'; read _"
  wait_text 24 29 ' DATA FILES - C:\LABELS\'
  wait_file "$WORK/pid"
  kill -"$sig" "$(cat "$WORK/pid")"
  wait_file "$WORK/status"
  modes=$(tr ' ;' '\n\n' <"$WORK/stty")
  for mode in icanon echo icrnl opost isig; do
    printf '%s\n' "$modes" | grep -qx "$mode" || fail "SIG$sig: '$mode' is off after the end"
  done
  [ "$(pane_format '#{alternate_on}')" = 0 ] || fail "SIG$sig: left on the alternate screen"
  [ "$(pane_format '#{cursor_flag}')" = 1 ] || fail "SIG$sig: cursor left hidden"
done
