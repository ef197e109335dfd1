# A small tmux driver for the real-terminal tests, sourced by each
# test_*.sh with the bin directory as its first argument.
#
# Each test gets a private tmux server (its own socket in a temporary
# directory), an 80 x 25 pane with TERM=xterm-256color in a UTF-8 locale,
# and HOME and XDG_DATA_HOME in that directory, so the real home is never
# touched. Every wait is bounded and fails the test when it runs out; the
# server and the directory go away however the test ends.

set -eu

BIN=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillory-terminal.XXXXXX")
SOCKET="$WORK/tmux.sock"
WAIT_SECONDS=${WAIT_SECONDS:-10}
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data"
export LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_DATA_HOME"

tm() { tmux -S "$SOCKET" -f /dev/null "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- the pane:" >&2
  tm capture-pane -p -t main >&2 2>/dev/null || true
  exit 1
}

# start_pane SCRIPT [LOCALE]: runs the shell script text in a new 80 x 25
# pane (any earlier pane is closed first).
start_pane() {
  tm kill-session -t main >/dev/null 2>&1 || true
  {
    echo "export TERM=xterm-256color LANG=${2:-C.UTF-8} LC_ALL=${2:-C.UTF-8}"
    echo "$1"
  } >"$WORK/pane.sh"
  tm new-session -d -s main -x 80 -y 25 "sh '$WORK/pane.sh'"
}

# The text of a screen row (1 to 25) as the terminal shows it.
row_text() { tm capture-pane -p -t main | sed -n "$1p"; }

# has_text ROW COL TEXT: the row shows TEXT from column COL (from 1).
has_text() {
  local line
  line=$(row_text "$1")
  [ "${line:$(($2 - 1)):${#3}}" = "$3" ]
}

screen_has() { tm capture-pane -p -t main | grep -qF -- "$1"; }

# is_highlighted ROW TEXT: TEXT on the row stands on a light background
# (light grey or bright white), as a highlighted menu item does.
is_highlighted() {
  local line prefix codes
  line=$(tm capture-pane -p -e -t main | sed -n "$1p")
  case "$line" in *"$2"*) ;; *) return 1 ;; esac
  prefix=${line%%"$2"*}
  prefix=${prefix%"${prefix##*[! ]}"}  # blanks in the same colours as TEXT
  codes=$(printf '%s' "$prefix" | grep -oE $'(\e\\[[0-9;]*m)+$' || true)
  printf '%s' "$codes" | grep -qE '(\[|;)(47|107)m'
}

# pane_format FORMAT: a tmux format of the pane, such as #{alternate_on}.
pane_format() { tm display-message -p -t main "$1"; }

# wait_until WHAT COMMAND...: repeats COMMAND until it succeeds.
wait_until() {
  local what=$1 deadline=$(($(date +%s) + WAIT_SECONDS))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

wait_text() { wait_until "\"$3\" at row $1 column $2" has_text "$@"; }
wait_screen() { wait_until "\"$1\" on the screen" screen_has "$1"; }
wait_file() { wait_until "file $1" test -s "$1"; }

send() { tm send-keys -t main "$@"; }

# A hand-over file for drive C in the test directory, with LABEL as menu.
make_handover() {
  mkdir -p "$WORK/C/LABELS"
  cat >"$WORK/handover" <<END
0=C
1=1
3=LABELS
6=LPT1
7=PRINTER 1
15=:
mount C=$WORK/C
device LPT1=$WORK/PRINTER.PRN
menu=$BIN/label
END
}
