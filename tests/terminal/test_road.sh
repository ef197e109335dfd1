#!/usr/bin/env bash
# The road of one label in each program, as a user walks it on a real
# terminal: each roads/*.road file is one walk from LABEL's menu and back,
# written as data, one command a line. This script plays them side by side,
# each with its own tmux server, drive C and printer file, and shows the
# story of each road that failed. Road names after the bin directory
# (`test_road.sh BIN stripb`) play only those.
#
# The commands of a road (TEXT and BYTES are the rest of the line, kept
# exactly, leading blanks included):
#
#   # ...                 a comment; blank lines are skipped too
#   keys KEY...           tmux key names, sent one after another
#                         (Enter, Left, Escape, IC for Ins, DC for Del, M-h)
#   type TEXT             TEXT typed literally (UTF-8; it reaches the
#                         program as code page 437)
#   wait ROW COL TEXT     TEXT shows at ROW, COL (counted from 1)
#   screen TEXT           TEXT shows somewhere on the screen
#   lit ROW TEXT          TEXT on ROW is highlighted
#   gone TEXT             TEXT is no longer anywhere on the screen
#   printer BYTES         the next bytes the printer target gets are BYTES
#   file NAME BYTES       the data directory holds a file spelled NAME
#                         whose bytes are exactly BYTES
#   files NAME...         the data directory holds these files (in byte
#                         order) and no other
#   snap                  remember how the screen looks, colours included
#   same ROW...           the screen is the remembered one, except the rows
#                         listed
#   resize COLS ROWS      the window takes that size
#   status N              LABEL (and so the road) ended with exit status N
#
# BYTES are written with \r, \n, \\ and \xHH, and {S} {B} {L} for the
# printer control strings of slots 8, 9 and 11, which the hand-over file of
# every road sets to visible bytes, all different, so the comparison proves
# where each one is sent.
# Every wait is bounded (WAIT_SECONDS); at its end the printer file must
# hold nothing beyond what the road expected.
. "$(dirname "$0")/lib.sh"

ROADS=$(cd "$(dirname "$0")/roads" && pwd)
LAST_LINE_CODE='\x1B(B' BOUNDARY_CODE='\x0C' LINE_CODE='\x1BL'

# The bytes that an escaped BYTES text stands for.
bytes_of() {
  local text=$1
  text=${text//\{S\}/$LAST_LINE_CODE}
  text=${text//\{B\}/$BOUNDARY_CODE}
  text=${text//\{L\}/$LINE_CODE}
  printf '%b' "$text"
}

size_of() { if [ -e "$1" ]; then wc -c <"$1"; else echo 0; fi; }
has_size() { [ "$(size_of "$1")" -ge "$2" ]; }

# differ WHAT WANT GOT: fails showing both byte strings.
differ() {
  {
    echo "--- $1, expected:"
    od -An -c "$2"
    echo "--- got:"
    od -An -c "$3"
  } >&2
  fail "$1: not as expected"
}

# expect_printer BYTES: the printer file has grown by exactly BYTES (waiting,
# bounded, for them to arrive).
expect_printer() {
  bytes_of "$1" >"$WORK/want"
  local n
  n=$(size_of "$WORK/want")
  local deadline=$(($(date +%s) + WAIT_SECONDS))
  until has_size "$PRINTER" $((PRINTED + n)) || [ "$(date +%s)" -ge "$deadline" ]; do
    sleep 0.05
  done
  tail -c +$((PRINTED + 1)) "$PRINTER" 2>/dev/null | head -c "$n" >"$WORK/got"
  cmp -s "$WORK/want" "$WORK/got" || differ "the printer's bytes from byte $PRINTED" "$WORK/want" "$WORK/got"
  PRINTED=$((PRINTED + n))
}

# expect_file NAME BYTES: the data directory's file NAME holds BYTES.
expect_file() {
  bytes_of "$2" >"$WORK/want"
  wait_until "file $1 in the data directory" test -f "$DATA/$1"
  cmp -s "$WORK/want" "$DATA/$1" || differ "file $1" "$WORK/want" "$DATA/$1"
}

# same_but ROW...: the screen looks as the snapshot did on every row but
# those listed; waits (bounded) for a repaint in progress to finish.
same_but() {
  local skip=" $* " deadline=$(($(date +%s) + WAIT_SECONDS))
  until rows_differ "$skip"; [ ! -s "$WORK/differ" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || {
      cat "$WORK/differ" >&2
      fail "the screen did not come back as it was"
    }
    sleep 0.05
  done
}

# rows_differ " ROW ... ": writes to $WORK/differ each row, not listed, that
# differs from the snapshot.
rows_differ() {
  local row was is
  mapfile -t was <"$WORK/snap"
  mapfile -t is < <(visible_rows)
  : >"$WORK/differ"
  for ((row = 1; row <= 25; row++)); do
    case "$1" in *" $row "*) continue ;; esac
    [ "${is[row - 1]-}" = "${was[row - 1]-}" ] ||
      printf -- '--- row %s was:\n%s\n--- and is:\n%s\n' "$row" "${was[row - 1]-}" "${is[row - 1]-}" \
        >>"$WORK/differ"
  done
}

# step LINE: carries out one command of a road.
step() {
  local line=$1 cmd rest row col
  cmd=${line%% *}
  rest=${line#"$cmd"}
  rest=${rest# }
  # shellcheck disable=SC2086  # key names and row numbers split on purpose
  case "$cmd" in
    keys) send $rest ;;
    type) send -l -- "$rest" ;;
    wait)
      row=${rest%% *} rest=${rest#* }
      col=${rest%% *} rest=${rest#* }
      wait_text "$row" "$col" "$rest"
      ;;
    screen) wait_screen "$rest" ;;
    lit)
      row=${rest%% *} rest=${rest#* }
      wait_until "\"$rest\" highlighted on row $row" is_highlighted "$row" "$rest"
      ;;
    gone) wait_until "\"$rest\" gone from the screen" screen_lacks "$rest" ;;
    printer) expect_printer "$rest" ;;
    file) expect_file "${rest%% *}" "${rest#* }" ;;
    files)
      [ "$(ls -A "$DATA" | tr '\n' ' ')" = "$rest " ] ||
        fail "the data directory holds: $(ls -A "$DATA" | tr '\n' ' ')"
      ;;
    snap) visible_rows >"$WORK/snap" ;;
    same) same_but $rest ;;
    resize) tm resize-window -t main -x "${rest%% *}" -y "${rest#* }" ;;
    status)
      wait_file "$WORK/status"
      [ "$(cat "$WORK/status")" = "$rest" ] || fail "exit status $(cat "$WORK/status"), not $rest"
      ;;
    *) fail "unknown command \"$cmd\"" ;;
  esac
}

# play ROAD: one road, in a directory and tmux server of its own (run in a
# subshell, which gets its own cleanup).
play() {
  local road=$1 name number=0 line
  name=$(basename "$road" .road)
  WORK="$WORK/$name"
  SOCKET="$WORK/tmux.sock" PRINTER="$WORK/PRINTER.PRN" DATA="$WORK/C/LABELS" PRINTED=0
  trap 'tm kill-server >/dev/null 2>&1 || true' EXIT
  mkdir -p "$WORK"
  make_handover
  printf '8=%s\n9=%s\n11=%s\n' "$LAST_LINE_CODE" "$BOUNDARY_CODE" "$LINE_CODE" >>"$WORK/handover"
  start_pane "'$BIN/label' '$WORK/handover'; echo \$? >'$WORK/status'; read _"
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    case "$line" in '' | '#'*) continue ;; esac
    FAIL_CONTEXT="$name.road line $number ($line)"
    step "$line"
  done <"$road"
  FAIL_CONTEXT="$name.road, at its end"
  [ "$(size_of "$PRINTER")" = "$PRINTED" ] ||
    fail "the printer got $(($(size_of "$PRINTER") - PRINTED)) bytes more than expected"
}

shift
roads=()
if [ $# -gt 0 ]; then
  for name in "$@"; do roads+=("$ROADS/$name.road"); done
else
  roads=("$ROADS"/*.road)
fi
for road in "${roads[@]}"; do [ -f "$road" ] || fail "no road $road"; done
pids=()
for road in "${roads[@]}"; do
  (play "$road") >"$WORK/$(basename "$road").log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!roads[@]}"; do
  wait "${pids[i]}" || {
    cat "$WORK/$(basename "${roads[i]}").log" >&2
    failed=1
  }
done
exit "$failed"
