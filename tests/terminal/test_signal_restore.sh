#!/usr/bin/env bash
# A running label program ended by a signal leaves the terminal in its
# normal mode: every setting that `stty -a` shows as it was before the
# program started (line editing and echo on), the normal screen, the cursor;
# and it ends as that signal ends a program (the shell sees the signal).
# The signals are those that end a program by default: SIGTERM and SIGHUP,
# each once at the menu bar (cursor hidden) and once mid-entry, with
# characters typed into a label line (cursor shown, the editor waiting);
# and those of a fault or of no use to the program, each at one of the two.
. "$(dirname "$0")/lib.sh"

make_handover
for run in TERM:menu TERM:entry HUP:menu HUP:entry SEGV:entry ABRT:menu BUS:entry FPE:menu \
  ILL:entry USR1:menu USR2:entry ALRM:menu; do
  sig=${run%:*} where=${run#*:}
  rm -f "$WORK/pid" "$WORK/stty" "$WORK/stty-before" "$WORK/status" "$WORK/ended"
  start_pane "ulimit -c 0; stty -a >'$WORK/stty-before'; sh -c 'echo \$\$ >\"$WORK/pid\"; exec \"$BIN/stripa\" \"$WORK/handover\"'
echo \$? >'$WORK/ended'; stty -a >'$WORK/stty'; echo done >'$WORK/status'; read _"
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
  ended=$(cat "$WORK/ended")
  [ "$ended" -gt 128 ] && [ "$(kill -l $((ended - 128)))" = "$sig" ] ||
    fail "SIG$sig at the $where: the program ended with status $ended, not by the signal"
done
