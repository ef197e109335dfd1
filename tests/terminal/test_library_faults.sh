#!/usr/bin/env bash
# A broken installation stops a label program before it reads a key: a
# screen library that is missing, malformed, or lacks a screen the program
# draws gives one line on standard error naming what is wrong, and status 2.
set -u
bin="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/share/quillory" "$work/C/LABELS"
cp "$bin/stripa" "$work/bin/"
library="$work/share/quillory/QLRY.screens"
printf '0=C\n1=1\n3=LABELS\nmount C=%s/C\n' "$work" > "$work/handover"

fail() { echo "FAIL: $*" >&2; exit 1; }

expect_stop() {  # what, text the error line must hold
  local out status lines
  out=$("$work/bin/stripa" "$work/handover" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "$1: status $status, not 2"
  lines=$(printf '%s\n' "$out" | wc -l)
  [ "$lines" -eq 1 ] || fail "$1: $lines lines on standard error: $out"
  case "$out" in *"$2"*) ;; *) fail "$1: '$out' does not say '$2'" ;; esac
}

expect_stop "missing library" "QLRY.screens: cannot read the screen library"

printf 'SCREEN X\nCOLOURS a=15,0\nTEXT\n|bad\n' > "$library"
expect_stop "malformed library" "QLRY.screens:4:"

# The real library without the menu bar's screen.
awk '/^SCREEN 10FORMAT$/ {skip=1} !skip {print} skip && /^END$/ {skip=0}' \
  "$(dirname "$bin")/share/quillory/QLRY.screens" > "$library"
expect_stop "screen missing" "no screen 10FORMAT"
echo "ok"
