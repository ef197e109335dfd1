#!/usr/bin/env bash
# The hand-over between the programs of the suite. While one program
# replaces the next by exec, the terminal stays in the program's modes and
# on the alternate screen: keys typed then are not echoed, an Enter stays
# Enter, and they reach the next program. When the suite ends,
# the shell's screen comes back as it was before LABEL started, without the
# last leaving box. A menu program of any other kind gets the terminal as a
# shell leaves it and none of the keys typed ahead for the suite.
#
# The hand-over file is a FIFO here, so that each program waits to read it
# until the test writes it: the time of the exec, a few milliseconds
# otherwise, lasts as long as the test needs to look.
. "$(dirname "$0")/lib.sh"

make_handover
fifo="$WORK/handover.fifo"
mkfifo "$fifo"
tty=''

# feed: the hand-over file for the next program that opens the FIFO.
feed() { cat "$WORK/handover" >"$fifo" & }
# running PROGRAM: PROGRAM runs on the pane's terminal now.
running() { ps -o comm= -t "$tty" | grep -qx "$1"; }
# stty_has MODE: the pane's terminal has MODE (such as -icanon) set.
stty_has() { stty -a -F "$tty" | tr ' ;' '\n\n' | grep -qx -- "$1"; }

# in_the_gap: the next program has started and waits for its hand-over
# file; the terminal is as the program before it left it.
in_the_gap() {
  FAIL_CONTEXT="$1 started, before it reads its hand-over file"
  wait_until "$1" running "$1"
  for mode in -icanon -echo -icrnl -isig; do
    stty_has "$mode" || fail "the terminal lacks '$mode' across the exec"
  done
  [ "$(pane_format '#{alternate_on}')" = 1 ] || fail "the normal screen came back across the exec"
}

feed
start_pane "printf 'THE SHELL WAS HERE\n'; '$BIN/label' '$fifo'; echo \$? >'$WORK/status'; read _"
wait_screen "QUILLORY LABEL MENU"
tty=$(pane_format '#{pane_tty}')

# LABEL to STRIPA: Right and Enter typed while STRIPA is not reading yet.
send 1
in_the_gap stripa
send Right Enter
feed
FAIL_CONTEXT="STRIPA with the keys typed across the exec"
wait_screen "DATA DRIVE\\PATH = C:\\LABELS\\"

# STRIPA to LABEL at Exit.
send Escape
wait_until "the menu bar" is_highlighted 12 "ENTER NEW LABEL"
send Left Enter
in_the_gap label
feed
FAIL_CONTEXT="back in LABEL"
wait_screen "QUILLORY LABEL MENU"

# The suite ends: the shell's screen as it was.
send q
wait_file "$WORK/status"
FAIL_CONTEXT="after LABEL ended"
[ "$(cat "$WORK/status")" = 0 ] || fail "LABEL ended with status $(cat "$WORK/status")"
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"
has_text 1 1 "THE SHELL WAS HERE" || fail "the shell's screen did not come back"
screen_lacks "BACK TO THE QUILLORY MENU" || fail "the leaving box stayed on the shell's screen"
screen_lacks "QUILLORY LABEL MENU" || fail "LABEL's menu stayed on the shell's screen"
stty_has icanon && stty_has echo || fail "the terminal is not back in its normal mode"

# A menu program of another kind: it records what it finds waiting for it.
cat >"$WORK/menu.sh" <<END
#!/bin/sh
env | grep -c '^QUILLORY_TYPED_AHEAD=' >'$WORK/handed-keys'
stty -icanon min 0 time 0
dd bs=4096 count=1 2>/dev/null | od -An -c >'$WORK/pending'
stty icanon
echo done >'$WORK/menu-done'
END
chmod +x "$WORK/menu.sh"
sed -i "s|^menu=.*|menu=$WORK/menu.sh|" "$WORK/handover"
start_pane "'$BIN/stripa' '$WORK/handover'; read _"
wait_text 24 29 ' DATA FILES - C:\LABELS\'
FAIL_CONTEXT="a menu program of another kind"
# Exit, and two keys more in the same go: they were typed for the suite.
send Left Enter Right Right
wait_file "$WORK/menu-done"
[ "$(cat "$WORK/handed-keys")" = 0 ] || fail "the keys typed ahead were handed to it"
[ ! -s "$WORK/pending" ] || fail "keys typed ahead were waiting for it: $(cat "$WORK/pending")"
