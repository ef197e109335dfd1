#!/usr/bin/env bash
# qlry-print printing to a print spooler queue (cups:QUEUE on a cupsd of the
# test's own): the bytes exactly as a file target gets them, and each
# printer trouble as its one line and status 3, with nothing left in the
# queue and the next job printing.
#   test_qlry_print_spooler.sh BIN_DIR
set -eu
BIN=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
. "$(dirname "$0")/spooler.sh"
Q="$BIN/qlry-print"
export LC_ALL=C.UTF-8 XDG_DATA_HOME="$SPOOL/data"

fail() { spooler_fail "$@"; }

# expect STATUS CMD...: runs CMD, its standard error in $SPOOL/err.
expect() {
  local want=$1 got=0
  shift
  "$@" >/dev/null 2>"$SPOOL/err" || got=$?
  [ "$got" = "$want" ] || fail "$* gave $got, not $want: $(cat "$SPOOL/err")"
}
err_is() { [ "$(cat "$SPOOL/err")" = "$1" ] || fail "stderr is '$(cat "$SPOOL/err")', not '$1'"; }
queue_empty() { [ -z "$(spooler_jobs)" ] || fail "$1: left in the queue: $(spooler_jobs)"; }
last_printed() {
  local f
  f=$(find "$SPOOL/out" -name 'job-*' ! -name '*.part' | sort -t- -k2 -n | tail -1)
  [ -n "$f" ] && cat "$f"
}
# await TRIES WHAT CMD...: looks every 0.05 s, at most TRIES times, until
# CMD succeeds; fails saying WHAT if it never does.
await() {
  local tries=$1 what=$2 i=0
  shift 2
  until "$@"; do
    [ $i -lt "$tries" ] || fail "$what"
    sleep 0.05
    i=$((i + 1))
  done
}
# stop_run SIGNAL PID: sends SIGNAL to the run PID and waits for it to end;
# its exit status in $got.
stop_run() {
  kill -"$1" "$2"
  got=0
  wait "$2" || got=$?
}

spooler_start
expect 2 "$Q" ACME # makes the default hand-over file
DATA="$XDG_DATA_HOME/quillory"
printf 'HELLO\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nRES\r\n1\r\n23\r\n' >"$DATA/C/LABELS/ACME.LB1"

expect 0 "$Q" -n 3 ACME
expect 0 "$Q" -n 3 -p "cups:$QUEUE" ACME
last_printed | cmp - "$DATA/PRINTER.PRN" || fail "the queue got other bytes than the file"
expect 0 "$Q" -t -p cups: ACME
queue_empty "the default destination"

# mode, status, the line
while read -r mode status line; do
  spooler_mode "$mode"
  expect "$status" "$Q" -p "cups:$QUEUE" ACME
  err_is "qlry-print: printer cups:$QUEUE: $line"
  queue_empty "$mode"
  spooler_mode print
  expect 0 "$Q" -p "cups:$QUEUE" ACME
  [ "$(last_printed)" = "$(printf 'HELLO\r\n\r\n')" ] || fail "after $mode: the next job did not print"
done <<'CASES'
media-empty 3 out of paper (27)
offline 3 device time-out (24)
fail 3 device fault (25)
CASES

# SIGINT or SIGTERM while the job is followed to its end (every byte sent,
# the printer taking nothing) cancels it at the spooler, as Esc does.
printed_count() { find "$SPOOL/out" -name 'job-*' ! -name '*.part' | wc -l; }
printer_busy() { lpstat -p "$QUEUE" | grep -q 'now printing'; }
for signal in INT:130 TERM:143; do
  spooler_mode silent
  before=$(printed_count)
  "$Q" -n 2 -p "cups:$QUEUE" ACME >/dev/null 2>"$SPOOL/err" &
  pid=$!
  await 100 "SIG${signal%:*}: the job never reached the printer" printer_busy
  stop_run "${signal%:*}" $pid
  [ "$got" = "${signal#*:}" ] || fail "SIG${signal%:*} while followed gave $got: $(cat "$SPOOL/err")"
  [ ! -s "$SPOOL/err" ] || fail "SIG${signal%:*}: said $(cat "$SPOOL/err")"
  queue_empty "SIG${signal%:*} while followed"
  [ "$(printed_count)" = "$before" ] || fail "SIG${signal%:*}: the cancelled job printed"
  spooler_mode print
done

# A server that does not answer (stopped): a time-out within about 5 s,
# and SIGINT or SIGTERM meanwhile ends qlry-print within half a second;
# nothing of these jobs prints once the server answers again.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
before=$(printed_count)
kill -STOP "$SPOOLER_PID"
start=$(now_ms)
expect 3 "$Q" -p "cups:$QUEUE" ACME
took=$(($(now_ms) - start))
# It says that no spooler answers, and names the server.
err_is "qlry-print: printer cups:$QUEUE: no print spooler answers at $CUPS_SERVER (24)"
[ $took -ge 4500 ] && [ $took -le 7000 ] || fail "a server that does not answer gave up after $took ms"
for signal in INT:130 TERM:143; do
  "$Q" -p "cups:$QUEUE" ACME >/dev/null 2>"$SPOOL/err" &
  pid=$!
  sleep 1
  start=$(now_ms)
  stop_run "${signal%:*}" $pid
  took=$(($(now_ms) - start))
  [ "$got" = "${signal#*:}" ] || fail "SIG${signal%:*} while the server does not answer gave $got: $(cat "$SPOOL/err")"
  [ $took -le 500 ] || fail "SIG${signal%:*} while the server does not answer took $took ms"
done
kill -CONT "$SPOOLER_PID"
sleep 1
queue_empty "a server that did not answer"
[ "$(printed_count)" = "$before" ] || fail "a job given up while the server did not answer printed"

# Without the spooler library of the build (its file hidden, in a mount
# namespace of its own where the system gives one): failure 68 at once, not
# a time-out, and no library of the unversioned name is loaded instead,
# though one is there to be found.
lib=$(ldconfig -p | awk '$1 ~ /^libcups[.]so[.]/ { print $NF; exit }')
if [ -n "$lib" ] && unshare -m true 2>/dev/null; then
  mkdir -p "$SPOOL/lib"
  cp "$(readlink -f "$lib")" "$SPOOL/lib/libcups.so"
  : >"$SPOOL/no-library"
  start=$(now_ms)
  got=0
  LD_LIBRARY_PATH="$SPOOL/lib" unshare -m sh -c 'mount --bind "$1" "$2" && exec "$3" -p "cups:$4" ACME' \
    sh "$SPOOL/no-library" "$(readlink -f "$lib")" "$Q" "$QUEUE" >/dev/null 2>"$SPOOL/err" || got=$?
  took=$(($(now_ms) - start))
  [ "$got" = 3 ] || fail "without the spooler library: status $got: $(cat "$SPOOL/err")"
  err_is "qlry-print: printer cups:$QUEUE: the spooler library is not installed (68)"
  [ $took -le 2000 ] || fail "without the spooler library: $took ms"
  queue_empty "without the spooler library"
fi

expect 3 "$Q" -p cups:NO_SUCH_QUEUE ACME
err_is "qlry-print: printer cups:NO_SUCH_QUEUE: device not available (68)"
# A printer whose name has a pages line: the job is one PDF, a page a copy.
{
  cat "$DATA/handover"
  echo "pages LPT1=pdf"
} >"$SPOOL/pages.handover"
expect 0 "$Q" -H "$SPOOL/pages.handover" -n 3 -p "cups:$QUEUE" ACME
# (The job printed last by its number: the names hold a "-" of their own.)
newest=$(find "$SPOOL/out" -name 'job-*' ! -name '*.part' -printf '%f\n' | sort -t- -k2 -n | tail -1)
cp "$SPOOL/out/$newest" "$SPOOL/last.pdf"
head -c 5 "$SPOOL/last.pdf" | grep -q "^%PDF-" || fail "a job of pages is no PDF"
if command -v pdfinfo >/dev/null; then
  pdfinfo "$SPOOL/last.pdf" | grep -q '^Pages: *3$' || fail "three copies are not three pages"
fi
queue_empty "a job of pages"

# SIGINT while a job of pages is on its way (over a slow link, so that it
# is): the run stops at a label boundary with status 130 and says how far
# it came, and the job is cancelled at the spooler, so nothing of it prints
# or stays queued.
spooler_slow_link 524288
before=$(printed_count)
CUPS_SERVER=$SLOW_SERVER "$Q" -H "$SPOOL/pages.handover" -n 9999 -p "cups:$QUEUE" ACME \
  >/dev/null 2>"$SPOOL/err" &
pid=$!
job_queued() { [ -n "$(spooler_jobs)" ]; }
await 100 "SIGINT in a job of pages: the job never reached the spooler" job_queued
sleep 0.3
stop_run INT $pid
[ "$got" = 130 ] || fail "SIGINT in a job of pages gave $got: $(cat "$SPOOL/err")"
stopped='^qlry-print: stopped after ([0-9]+) labels; resume with -n ([0-9]+)$'
[[ "$(cat "$SPOOL/err")" =~ $stopped ]] || fail "SIGINT in a job of pages said: $(cat "$SPOOL/err")"
sent=${BASH_REMATCH[1]}
[ "$sent" -gt 0 ] && [ "$sent" -lt 9999 ] && [ $((sent + BASH_REMATCH[2])) = 9999 ] ||
  fail "SIGINT in a job of pages: $(cat "$SPOOL/err")"
queue_empty "SIGINT in a job of pages"
[ "$(printed_count)" = "$before" ] || fail "SIGINT in a job of pages: the cancelled job printed"

# The same stop to a file (pages asked for by --pages=pdf) leaves a whole
# PDF of the labels it counts: a merge of 100,000 labels, stopped once its
# document is being written.
printf '{n}\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nRES\r\n1\r\n23\r\n' \
  >"$DATA/C/LABELS/EACH.LB1"
seq -f 'N%g' 0 100000 | sed '1s/.*/n/' >"$SPOOL/records.csv"
"$Q" --pages=pdf -m "$SPOOL/records.csv" -p "$SPOOL/stopped.pdf" EACH \
  >/dev/null 2>"$SPOOL/err" &
pid=$!
document_begun() { [ -n "$(find "$SPOOL" -maxdepth 1 -name 'stopped.pdf?*' -size +100k)" ]; }
await 200 "SIGINT in a job of pages to a file: no document is being written" document_begun
stop_run INT $pid
[ "$got" = 130 ] || fail "SIGINT in a job of pages to a file gave $got: $(cat "$SPOOL/err")"
stopped='^qlry-print: stopped after ([0-9]+) labels; resume with --from-record=([0-9]+)$'
[[ "$(cat "$SPOOL/err")" =~ $stopped ]] || fail "SIGINT to a file said: $(cat "$SPOOL/err")"
sent=${BASH_REMATCH[1]}
[ "$sent" -gt 0 ] && [ "$sent" -lt 100000 ] || fail "SIGINT to a file: $(cat "$SPOOL/err")"
if command -v pdfinfo >/dev/null; then
  pages=$(pdfinfo "$SPOOL/stopped.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
  [ "$pages" = "$sent" ] || fail "SIGINT to a file: a PDF of '$pages' pages after $sent labels"
  pdftotext -f "$sent" -l "$sent" "$SPOOL/stopped.pdf" - | grep -qx "N$sent" ||
    fail "SIGINT to a file: the last page is not label $sent"
fi
[ -z "$(find "$SPOOL" -maxdepth 1 -name 'stopped.pdf?*')" ] || fail "SIGINT to a file left a file beside it"
echo "qlry-print to a spooler: ok"
