#!/usr/bin/env bash
# A running label program ended by SIGTERM or SIGHUP leaves the terminal in
# its normal mode: every setting that `stty -a` shows as it was before the
# program started (line editing and echo on), the normal screen, the cursor.
# Each signal comes once at the menu bar (cursor hidden) and once mid-entry,
# with characters typed into a label line (cursor shown, the editor waiting).
. "$(dirname "$0")/lib.sh"

make_handover
for sig in TERM HUP; do
  for where in menu entry; do
    rm -f "$WORK/pid" "$WORK/stty" "$WORK/stty-before" "$WORK/status"
    start_pane "stty -a >'$WORK/stty-before'; sh -c 'echo \$\$ >\"$WORK/pid\"; exec \"$BIN/stripa\" \"$WORK/handover\"'
stty -a >'$WORK/stty'; echo done >'$WORK/status'; read _"
    wait_text 24 29 ' DATA FILES - C:\LABELS\'
    if [ "$where" = entry ]; then
      send Enter Enter Enter y
      wait_text 1 30 ' DATA FILES - C:LABELS\'
      send -l MID
      wait_text 3 20 "MID"
    fi
    wait_file "$WORK/pid"
    kill -"$sig" "$(cat "$WORK/pid")"
    wait_file "$WORK/status"
    modes=$(tr ' ;' '\n\n' <"$WORK/stty")
    for mode in icanon echo icrnl opost isig; do
      printf '%s\n' "$modes" | grep -qx "$mode" || fail "SIG$sig at the $where: '$mode' is off after the end"
    done
    cmp -s "$WORK/stty-before" "$WORK/stty" || {
      diff "$WORK/stty-before" "$WORK/stty" >&2
      fail "SIG$sig at the $where: the terminal's settings differ from those before"
    }
    [ "$(pane_format '#{alternate_on}')" = 0 ] || fail "SIG$sig at the $where: left on the alternate screen"
    [ "$(pane_format '#{cursor_flag}')" = 1 ] || fail "SIG$sig at the $where: cursor left hidden"
  done
done
