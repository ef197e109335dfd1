#!/usr/bin/env bash
# A hand-over file that is a directory, or that cannot be read, stops every
# program before the screen is touched: one line on standard error naming
# the file, status 2.
. "$(dirname "$0")/lib.sh"

mkdir "$WORK/dir"
printf '0=C\n1=1\n' >"$WORK/locked"
chmod 000 "$WORK/locked"
files=("$WORK/dir")
# Root reads whatever the permissions say.
[ "$(id -u)" = 0 ] || files+=("$WORK/locked")
for file in "${files[@]}"; do
  for program in stripa stripb stripc label; do
    FAIL_CONTEXT="$program $file"
    status=0
    "$BIN/$program" "$file" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
    [ "$status" = 2 ] || fail "status $status, not 2"
    [ ! -s "$WORK/out" ] || fail "something was written to the screen"
    [ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF "$file" "$WORK/err" ||
      fail "stderr should be one line naming the file, was: $(cat "$WORK/err")"
  done
done
