#!/usr/bin/env bash
# EXIT T0 MENU: the leaving box "BACK TO THE QUILLORY MENU" stands on the
# terminal when the menu program starts, and the terminal is back in its
# normal mode and on its normal screen by then. The menu program here is a
# script that looks at the pane the moment it starts, and at the hand-over
# file it was given.
. "$(dirname "$0")/lib.sh"

make_handover
cat >"$WORK/menu.sh" <<END
#!/bin/sh
tmux -S '$SOCKET' -f /dev/null capture-pane -p -t main >'$WORK/at-start.tmp'
tmux -S '$SOCKET' -f /dev/null display-message -p -t main '#{alternate_on}' >'$WORK/alternate'
stty -a >'$WORK/modes'
printf '%s\n' "\$@" >'$WORK/arguments'
mv '$WORK/at-start.tmp' '$WORK/at-start'
END
chmod +x "$WORK/menu.sh"
sed -i "s|^menu=.*|menu=$WORK/menu.sh|" "$WORK/handover"

# start_row_text ROW: a row of the pane as it was when the menu program started.
start_row_text() { sed -n "$1p" "$WORK/at-start"; }
start_has_text() {
  local line
  line=$(start_row_text "$1")
  [ "${line:$(($2 - 1)):${#3}}" = "$3" ] || fail "row $1 at the menu's start: \"$line\" lacks \"$3\" at column $2"
}

for program in stripa stripb stripc; do
  FAIL_CONTEXT=$program
  rm -f "$WORK/at-start" "$WORK/status"
  start_pane "'$BIN/$program' '$WORK/handover'; echo \$? >'$WORK/status'; read _"
  wait_text 12 62 "EXIT T0 MENU"
  send Left
  wait_until "EXIT T0 MENU highlighted" is_highlighted 12 "EXIT T0 MENU"
  send Enter
  wait_file "$WORK/at-start"
  wait_file "$WORK/status"

  start_has_text 10 25 "╔══════════════════════════════╗"
  start_has_text 11 25 "║  BACK TO THE QUILLORY MENU   ║"
  start_has_text 12 25 "║   ONE MOMENT, PLEASE . . .   ║"
  start_has_text 13 25 "╚══════════════════════════════╝"
  [ "$(cat "$WORK/alternate")" = 0 ] || fail "the menu program started on the alternate screen"
  grep -qE '(^| )icanon( |$)' "$WORK/modes" && grep -qE '(^| )echo( |$)' "$WORK/modes" ||
    fail "the menu program started with the terminal in raw mode: $(cat "$WORK/modes")"
  [ "$(cat "$WORK/arguments")" = "$WORK/handover" ] ||
    fail "the menu program got \"$(cat "$WORK/arguments")\", not the hand-over file"
  [ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
done

