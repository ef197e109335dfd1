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

# FAIL_CONTEXT, when set, says where in a longer test the failure came.
fail() {
  echo "FAIL: ${FAIL_CONTEXT:+$FAIL_CONTEXT: }$*" >&2
  echo "--- the pane:" >&2
  tm capture-pane -p -t main >&2 2>/dev/null || true
  exit 1
}

# start_pane SCRIPT [LOCALE]: runs the shell script text in a new 80 x 25
# pane (any earlier pane is closed). The earlier one is closed only once the
# new one stands, so the server never runs empty: tmux ends an empty server,
# and a new session asked of a server that is ending fails.
start_pane() {
  local old=''
  tm rename-session -t main old >/dev/null 2>&1 && old=old
  {
    echo "export TERM=xterm-256color LANG=${2:-C.UTF-8} LC_ALL=${2:-C.UTF-8}"
    echo "$1"
  } >"$WORK/pane.sh"
  tm new-session -d -s main -x 80 -y 25 "sh '$WORK/pane.sh'"
  [ -z "$old" ] || tm kill-session -t "$old"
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
screen_lacks() { ! screen_has "$1"; }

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

# visible_rows: the screen as it looks, one row a line, so that two screens
# compare equal exactly when they look alike: each cell as its character and
# the colours it shows (a blank only its background; reverse video taken into
# account). The terminal's default colours count as white on black, as
# curses takes them (it may send either for the same cell). Blanks at the end
# of a row are left out, since tmux keeps no colour of cells that were
# cleared rather than written.
visible_rows() {
  local line
  tm capture-pane -p -e -N -t main | while IFS= read -r line; do visible_cells "$line"; done
}

visible_cells() {
  local rest=$1 out='' tail='' fg=37 bg=40 bold='' rev='' seq ch i fore back
  local -a codes
  while [ -n "$rest" ]; do
    if [ "${rest:0:2}" = $'\e[' ]; then
      seq=${rest:2}
      seq=${seq%%m*}
      rest=${rest#*m}
      IFS=';' read -ra codes <<<"${seq:-0}"
      for ((i = 0; i < ${#codes[@]}; i++)); do
        case ${codes[i]} in
          0) fg=37 bg=40 bold='' rev='' ;;
          1) bold=+ ;;
          22) bold='' ;;
          7) rev=1 ;;
          27) rev='' ;;
          3[0-7] | 9[0-7]) fg=${codes[i]} ;;
          39) fg=37 ;;
          4[0-7] | 10[0-7]) bg=${codes[i]} ;;
          49) bg=40 ;;
          38 | 48)  # 256 colours (;5;N) or direct colour (;2;R;G;B)
            seq=${codes[i]}
            if [ "${codes[i + 1]}" = 5 ]; then
              ch=5:${codes[i + 2]} i=$((i + 2))
            else
              ch=2:${codes[i + 2]}:${codes[i + 3]}:${codes[i + 4]} i=$((i + 4))
            fi
            if [ "$seq" = 38 ]; then fg=$ch; else bg=$ch; fi
            ;;
        esac
      done
    else
      ch=${rest:0:1}
      rest=${rest:1}
      if [ -n "$rev" ]; then fore=$bg back=$fg; else fore=$fg back=$bg; fi
      if [ "$ch" = ' ' ]; then
        tail+="_$back "
      else
        out+="$tail$ch$fore$bold/$back "
        tail=''
      fi
    fi
  done
  printf '%s\n' "$out"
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
