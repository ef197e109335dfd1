#!/usr/bin/env bash
# qlry-print and its printer command: a command that takes nothing is
# stopped by SIGINT with status 130, whether the job fits the pipe or not; a
# command that has taken the job and works on is waited for past the stall
# limit and ended with its group by SIGTERM (143); a command that ends
# without reading the job is no job printed; the command never gets the
# suite's own variables. No command is left running.
set -eu

BIN=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillory-qlry-commands.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_DATA_HOME"
Q="$BIN/qlry-print"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for WHAT TEST...: until TEST succeeds, 10 seconds at most.
wait_for() {
  local what=$1 i
  shift
  for i in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  fail "timed out waiting for $what"
}
running() { kill -0 "$1" 2>/dev/null; }
stopped() { ! running "$1"; }
gone() { ! pgrep -f "$1" >/dev/null; }

# The default hand-over file and a label of one line.
"$Q" ACME >/dev/null 2>&1 || true
DATA="$XDG_DATA_HOME/quillory"
[ -d "$DATA/C/LABELS" ] || fail "no default data directory"
printf 'HELLO\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nRES\r\n1\r\n23\r\n' >"$DATA/C/LABELS/ACME.LB1"

# run_bg ARGS...: qlry-print in the background, its pid in $PID.
run_bg() {
  "$Q" "$@" >"$WORK/out" 2>"$WORK/err" &
  PID=$!
}
# finish_with STATUS: qlry-print ends with STATUS.
finish_with() {
  wait_for "qlry-print to end" stopped "$PID"
  local got=0
  wait "$PID" || got=$?
  [ "$got" = "$1" ] || fail "status $got, not $1: $(cat "$WORK/err")"
}

# 1. A command that never reads: SIGINT is a stop, not a printer failure,
# for a job in the pipe whole and for one the pipe cannot hold.
for copies in 1 9999; do
  rm -f "$WORK/started"
  run_bg -n "$copies" -p "|touch '$WORK/started'; exec sleep 301" ACME
  wait_for "the command ($copies copies)" test -e "$WORK/started"
  kill -INT "$PID"
  finish_with 130
  # What the pipe took counts as sent; the rest is left to resume.
  grep -qv '^qlry-print: stopped after [0-9]* labels*; resume with -n [0-9]*$' "$WORK/err" &&
    fail "$copies copies: $(cat "$WORK/err")"
  wait_for "the command to go ($copies copies)" gone "^sleep 301"
done

# 2. A command that takes the job, then works on past the stall limit: the
# job waits for it and has printed when it ends well.
run_bg -p "|cat >'$WORK/got'; sleep 6" ACME
finish_with 0
printf 'HELLO\r\n\r\n' | cmp -s - "$WORK/got" || fail "the command did not get the job"

# 3. SIGTERM while it works on ends it with its group.
rm -f "$WORK/took"
run_bg -p "|cat >/dev/null; touch '$WORK/took'; sleep 302 & wait" ACME
wait_for "the command to take the job" test -e "$WORK/took"
kill -TERM "$PID"
finish_with 143
wait_for "the command's child to go" gone "^sleep 302"

# 4. A command that ends well without reading the job did not print it.
run_bg -p "|true" ACME
finish_with 3
grep -q 'device time-out\|fault\|out of paper' "$WORK/err" && fail "not its own failure: $(cat "$WORK/err")"

# 5. The command's environment holds none of the suite's own variables.
QUILLORY_TYPED_AHEAD="$$:0041:" run_bg -p "|cat >/dev/null; env >'$WORK/env'" ACME
finish_with 0
grep -q '^HOME=' "$WORK/env" || fail "the command lost its environment"
! grep -q '^QUILLORY_' "$WORK/env" || fail "the command got $(grep '^QUILLORY_' "$WORK/env")"
echo "qlry-print commands: ok"
