#!/usr/bin/env bash
# A label program started without a hand-over file, or with one whose slot 1
# is empty, shows the refusal notice, ends with status 0 and leaves the
# notice on the terminal's normal screen; STRIPB's first line stands three
# columns further left than the others'.
. "$(dirname "$0")/lib.sh"

printf '0=C\n3=LABELS\nmount C=%s\n' "$WORK" >"$WORK/no-mark"
for case in "stripa 18" "stripb 15" "stripc 18 $WORK/no-mark"; do
  read -r program col file <<<"$case"
  rm -f "$WORK/status"
  start_pane "'$BIN/$program' ${file:+"'$file'"}; echo \$? >'$WORK/status'; read _"
  wait_file "$WORK/status"
  [ "$(cat "$WORK/status")" = 0 ] || fail "$program: exit status $(cat "$WORK/status"), not 0"
  has_text 8 "$col" " THIS PROGRAM MUST BE ACCESSED FROM QUILLORY MENU." || fail "$program: first line of the notice"
  has_text 10 20 "TO RUN QUILLORY ENTER QLRY OR QLRYX AT PROMPT." || fail "$program: second line of the notice"
  [ "$(pane_format '#{alternate_on}')" = 0 ] || fail "$program: left on the alternate screen"
  [ "$(pane_format '#{cursor_flag}')" = 1 ] || fail "$program: cursor left hidden"
done
