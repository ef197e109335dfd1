#!/usr/bin/env bash
# qlry-print as a user runs it: --help, --version and wrong use; a label
# printed to the file of the default hand-over file; a merge run; bad input
# that prints nothing; a printer failure; a picture on a full disk;
# progress on a terminal only; and
# SIGTERM stopping a job at a label boundary.
set -eu

BIN=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillory-qlry-print.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_DATA_HOME"
Q="$BIN/qlry-print"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect STATUS CMD...: runs CMD, its output in $WORK/out and $WORK/err.
expect() {
  local want=$1 got=0
  shift
  "$@" >"$WORK/out" 2>"$WORK/err" || got=$?
  [ "$got" = "$want" ] || fail "$* gave $got, not $want: $(cat "$WORK/err")"
}
err_is() { [ "$(cat "$WORK/err")" = "$1" ] || fail "stderr is '$(cat "$WORK/err")', not '$1'"; }

# Wrong use and the two informative options.
expect 0 "$Q" --help
grep -q '^Usage: qlry-print ' "$WORK/out" || fail "--help shows no usage"
[ ! -s "$WORK/err" ] || fail "--help wrote to stderr"
expect 0 "$Q" --version
head -n1 "$WORK/out" | grep -qx 'qlry-print (Quillory) [0-9][0-9.]*' || fail "--version: $(cat "$WORK/out")"
expect 1 "$Q" --bogus ACME
[ "$(head -1 "$WORK/err")" = "qlry-print: unknown option --bogus" ] || fail "unknown option: $(cat "$WORK/err")"
[ "$(sed -n 2p "$WORK/err")" = "Try 'qlry-print --help'." ] || fail "no pointer to --help after wrong use"
[ ! -s "$WORK/out" ] || fail "wrong use wrote to stdout"
expect 1 "$Q" -n 0 ACME

# The default hand-over file: made on first use, as the menu program makes it.
expect 2 "$Q" ACME
err_is 'qlry-print: C:\LABELS\ACME (.LB1, .LB2, .LB3): file not found (53)'
DATA="$XDG_DATA_HOME/quillory"
[ -f "$DATA/handover" ] || fail "no default hand-over file"
printf 'HELLO\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nRES\r\n1\r\n23\r\n' >"$DATA/C/LABELS/ACME.LB1"
expect 0 "$Q" -n 2 acme
printf 'HELLO\r\n\r\nHELLO\r\n\r\n' | cmp - "$DATA/PRINTER.PRN" || fail "printed bytes differ"
[ ! -s "$WORK/err" ] || fail "progress without a terminal: $(cat "$WORK/err")"
rm "$DATA/PRINTER.PRN"

# A merge run, and bad data files that print nothing.
printf '{NAME}\r\n{city}\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\n' >"$DATA/C/LABELS/ADDR.LB2"
printf 'name,city\r\n"Smith, Ann",K\xc3\xb6ln\r\nBob,"Oslo ""N"""\r\n' >"$WORK/ok.csv"
expect 0 "$Q" -m "$WORK/ok.csv" ADDR
printf 'Smith, Ann\r\nK\x94ln\r\n\r\nBob\r\nOslo "N"\r\n\r\n\r\n' | cmp - "$DATA/PRINTER.PRN" || fail "merged bytes differ"
rm "$DATA/PRINTER.PRN"
expect 0 "$Q" --preview -m "$WORK/ok.csv" ADDR
# A line of "-" as wide as the lines stands for the gap between labels.
printf 'Smith, Ann\nK\xc3\xb6ln\n\n-------------------------\nBob\nOslo "N"\n\n\n' | cmp - "$WORK/out" ||
  fail "preview differs"
[ ! -e "$DATA/PRINTER.PRN" ] || fail "the preview printed"
# A data file that cannot be read twice (standard input) is read all the same.
"$Q" --preview -m - ADDR <"$WORK/ok.csv" | cmp - "$WORK/out" || fail "-m - differs from the file"
cat "$WORK/ok.csv" | "$Q" --preview -m - ADDR | cmp - "$WORK/out" || fail "-m - from a pipe differs"

printf 'name,city\nAnn,Rome\nBob,"Os\nlo"\n' >"$WORK/break.csv"
printf 'name,city\nAnn,\xe2\x82\xac\n' >"$WORK/euro.csv"
printf 'name,city\nAnn,Rome\nBob,%s\n' "$(printf 'x%.0s' $(seq 26))" >"$WORK/long.csv"
printf 'name\nAnn\n' >"$WORK/missing.csv"
printf 'name,city\n' >"$WORK/empty.csv"
for bad in break euro long missing empty; do
  expect 2 "$Q" -m "$WORK/$bad.csv" ADDR
  # One line, and for a character the code page lacks one more that points
  # at --transliterate.
  lines=1
  [ "$bad" != euro ] || lines=2
  [ "$(wc -l <"$WORK/err")" = "$lines" ] || fail "$bad: not $lines line(s): $(cat "$WORK/err")"
  grep -q "^qlry-print: .*$bad.csv" "$WORK/err" || fail "$bad: the data file is not named: $(cat "$WORK/err")"
  [ ! -e "$DATA/PRINTER.PRN" ] || fail "$bad: something was printed"
done
grep -q 'record 3, field city: a line break' <(
  "$Q" -m "$WORK/break.csv" ADDR 2>&1 || true
) || fail "line break message"

# A printer failure: one line with the printer, what happened and its number.
expect 3 "$Q" -p /dev/full acme
err_is 'qlry-print: printer /dev/full: out of paper (27)'
# A file on a full disk (here a file-size limit, as a full disk fails the
# same way) says so, and where to resume.
expect 3 bash -c "ulimit -f 1; exec '$Q' -n 300 -p '$WORK/big.prn' acme"
head -1 "$WORK/err" | grep -qxF "qlry-print: printer $WORK/big.prn: disk full (or the file-size limit reached) (27)" ||
  fail "full file: $(cat "$WORK/err")"
sed -n 2p "$WORK/err" | grep -qx 'qlry-print: stopped after [0-9]* labels; resume with -n [0-9]*' ||
  fail "full file, no resume line: $(cat "$WORK/err")"
# --pages=pdf makes the job one PDF, whatever the hand-over file says.
expect 0 "$Q" --pages=pdf -n 2 -p "$WORK/job.pdf" acme
[ "$(head -c 5 "$WORK/job.pdf")" = "%PDF-" ] || fail "--pages=pdf did not print a PDF"
# A picture on a full disk (a .png that is /dev/full) is one line of the
# program's own and status 3, nothing from the libraries under it.
ln -s /dev/full "$WORK/full.png"
expect 3 "$Q" --preview="$WORK/full.png" -n 50 acme
err_is "qlry-print: $WORK/full.png: cannot write $WORK/full.png"
# A printer command's standard error is passed on.
expect 0 "$Q" -p "|echo 'lp: request id is Q-7' >&2; cat >/dev/null" acme
err_is 'lp: request id is Q-7'

# Progress on a terminal only (script gives the command a pty), and not with -q.
script -qec "'$Q' -n 300 acme" /dev/null >"$WORK/tty" </dev/null || fail "run on a terminal failed"
grep -q 'qlry-print: 300 of 300 labels' "$WORK/tty" || fail "no progress on a terminal: $(od -c "$WORK/tty" | head)"
script -qec "'$Q' -q -n 300 acme" /dev/null >"$WORK/tty" </dev/null || fail "quiet run failed"
! grep -q 'labels' "$WORK/tty" || fail "progress with -q"
rm "$DATA/PRINTER.PRN"

# SIGTERM in the middle of a job into a command: the command reads a little,
# sends the signal to qlry-print (its parent) and takes the rest. The job
# stops after a label's body: STRIPB then sends neither that label's end
# (CR LF) nor the job end.
lines=''
for n in $(seq 15); do lines="$lines$(printf 'LINE %02d' "$n")\r\n"; done
printf "$lines"'6\r\n' >"$DATA/C/LABELS/TALL.LB2"
expect 143 "$Q" -n 9999 -p "|{ dd bs=300 count=1 2>/dev/null; kill -TERM \$PPID; cat; } >'$WORK/got'" TALL
body=$((13 * 9 + 2 * 2 + 2 * 2))  # lines 3 and 4 are empty; 2 closing blank lines
size=$(stat -c %s "$WORK/got")
[ "$size" -lt $((9999 * (body + 2))) ] || fail "the job was not stopped ($size bytes)"
[ $(((size - body) % (body + 2))) = 0 ] || fail "stopped at $size bytes, not after a label body of $body"
[ "$(tail -c 8 "$WORK/got" | od -An -c | tr -d ' ')" = '15\r\n\r\n\r\n' ] || fail "does not end with a label body"
echo "qlry-print: ok"
