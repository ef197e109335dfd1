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
