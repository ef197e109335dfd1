#!/usr/bin/env bash
# A data directory of over 100 characters in a real terminal: the menu
# bar's data line and the label screen's header are shortened to the end
# of their rows, keeping the directory's end; the frames above and the
# ruler below stay where they are, and nothing scrolls.
. "$(dirname "$0")/lib.sh"

make_handover
deep='LABELS\ARCHIVE\CUSTOMERS\NORTHERNREGION\WAREHOUSE07\SHIPPING\RETURNS\BYYEAR\2024\QUARTER3\DEEP\LABELS'
mkdir -p "$WORK/C/$(printf '%s' "$deep" | tr '\\' /)"
{
  grep -v '^3=' "$WORK/handover"
  printf '3=%s\n' "${deep//\\/\\\\}" # a "\" in the file is written "\\"
} >"$WORK/handover.deep"

# The screens with a short directory, to compare with.
start_pane "'$BIN/stripa' '$WORK/handover'; read _"
wait_text 24 29 ' DATA FILES - C:\LABELS\'
tm capture-pane -p -t main >"$WORK/menu-short"
send Enter Enter Enter y
wait_text 1 30 ' DATA FILES - C:LABELS\'
tm capture-pane -p -t main >"$WORK/label-short"

start_pane "'$BIN/stripa' '$WORK/handover.deep'; read _"
FAIL_CONTEXT="the menu bar"
wait_until "the shortened data line" has_text 24 29 ' DATA FILES - ...\BYYEAR\2024\QUARTER3\DEEP\LABELS\'
tm capture-pane -p -t main >"$WORK/menu-deep"
diff <(sed 24d "$WORK/menu-short") <(sed 24d "$WORK/menu-deep") >&2 || fail "other rows changed"
FAIL_CONTEXT="the label screen"
send Enter Enter Enter y
wait_until "the shortened header" has_text 1 30 ' DATA FILES - ...\BYYEAR\2024\QUARTER3\DEEP\LABELS\'
tm capture-pane -p -t main >"$WORK/label-deep"
diff <(sed 1d "$WORK/label-short") <(sed 1d "$WORK/label-deep") >&2 || fail "other rows changed"
