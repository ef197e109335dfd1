#!/usr/bin/env bash
# LABEL (here under its name QLRY) without an argument makes its default
# hand-over file in $XDG_DATA_HOME, or in ~/.local/share when that is unset,
# with drive C and its data directory LABELS, and starts STRIPA with it.
. "$(dirname "$0")/lib.sh"

for where in xdg home; do
  if [ "$where" = xdg ]; then
    data="$XDG_DATA_HOME" start="'$BIN/qlry'"
  else
    data="$HOME/.local/share" start="env -u XDG_DATA_HOME '$BIN/qlry'"
  fi
  start_pane "$start; echo \$? >'$WORK/status-$where'; read _"
  wait_screen "QUILLORY LABEL MENU"
  [ -d "$data/quillory/C/LABELS" ] || fail "$where: no data directory $data/quillory/C/LABELS"
  grep -qxF "mount C=$data/quillory/C" "$data/quillory/handover" || fail "$where: hand-over file without drive C"
  send 1
  wait_text 24 29 ' DATA FILES - C:\LABELS\'
  send Left Enter
  wait_screen "QUILLORY LABEL MENU"
  send Escape
  wait_file "$WORK/status-$where"
  [ "$(cat "$WORK/status-$where")" = 0 ] || fail "$where: status $(cat "$WORK/status-$where")"
done

# A data home whose name holds a line break and more: the default file
# keeps it as one value (escaped), so the name can add no line, and the
# program started at Exit is still LABEL.
odd="$WORK/odd
menu=$WORK/evil"
start_pane "XDG_DATA_HOME='$odd' '$BIN/label'; echo \$? >'$WORK/status-odd'; read _"
wait_screen "QUILLORY LABEL MENU"
[ "$(grep -c '' "$odd/quillory/handover")" = 8 ] || fail "odd data home: $(cat "$odd/quillory/handover")"
! grep -q '^menu=' "$odd/quillory/handover" || fail "odd data home: a menu line was added"
[ -d "$odd/quillory/C/LABELS" ] || fail "odd data home: no data directory"
send 1
wait_text 24 29 ' DATA FILES - C:\LABELS\'
send Left Enter
wait_screen "QUILLORY LABEL MENU"
send Escape
wait_file "$WORK/status-odd"
[ "$(cat "$WORK/status-odd")" = 0 ] || fail "odd data home: status $(cat "$WORK/status-odd")"
