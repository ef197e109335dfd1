#!/usr/bin/env bash
# Every command answers --help (the usage, the options and the man page to
# read, on standard output, status 0) and --version (name, version,
# copyright and licence, status 0), and a wrong option with one line and
# the usage (or where the help is) on standard error, status 1; none of them needs a
# terminal for that. The commands are the ones with a man page, and qlry and
# qlryx, which answer under their own names. Then the command-line cases of
# the programs run on the program host: "--", a lone "-", a second operand,
# standard output that cannot be written.
#
#   test_options.sh BIN_DIR VERSION MAN_DIR
set -u

BIN=$(cd "${1:?usage: $0 BIN_DIR VERSION MAN_DIR}" && pwd)
VERSION=${2:?}
MAN=$(cd "${3:?}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillory-options.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run COMMAND ARG...: runs it without a terminal; sets status, out and err.
run() {
  "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  status=$?
  out=$(cat "$WORK/out")
  err=$(cat "$WORK/err")
}

# The programs on the program host; qlry-print, whose options are its own,
# only where it has been built.
hosted="label qlry qlryx stripa stripb stripc qlry-view"
commands=$hosted
for page in "$MAN"/*.1; do
  name=$(basename "$page" .1)
  case " $commands " in *" $name "*) continue ;; esac
  if [ -x "$BIN/$name" ]; then
    commands="$commands $name"
  else
    echo "note: $name has a man page but is not built in $BIN; not checked" >&2
  fi
done

# The copyright line every --version gives, as the licence has it.
copyright=$(sed -n 's/^Copyright (c) /Copyright (C) /p' "$MAN/../LICENSE")
[ -n "$copyright" ] || fail "LICENSE has no copyright line"

for name in $commands; do
  cmd=$BIN/$name
  [ -x "$cmd" ] || { fail "$name: no program $cmd"; continue; }
  [ -f "$MAN/$name.1" ] || [ "$name" = qlry ] || [ "$name" = qlryx ] || fail "$name: no man page"

  run "$cmd" --help
  [ "$status" = 0 ] || fail "$name --help: status $status"
  [ -z "$err" ] || fail "$name --help: wrote to standard error: $err"
  head -n1 "$WORK/out" | grep -qiE "^usage: $name( |\$)" ||
    fail "$name --help: first line is not its usage: $(head -n1 "$WORK/out")"
  # One style for all: the two options in GNU's words, and where to read more.
  grep -qxE -- ' +--help +display this help and exit' "$WORK/out" ||
    fail "$name --help: no '--help  display this help and exit' line"
  grep -qxE -- ' +--version +output version information and exit' "$WORK/out" ||
    fail "$name --help: no '--version  output version information and exit' line"
  tail -n2 "$WORK/out" | grep -qE "(^|: )man ($name|label)(\$|;)" ||
    fail "$name --help: does not end with the man page to read: $(tail -n2 "$WORK/out")"

  # As GNU programs: "NAME (Quillory) VERSION", the copyright line of the
  # licence file, and the licence.
  run "$cmd" --version
  [ "$status" = 0 ] || fail "$name --version: status $status"
  [ -z "$err" ] || fail "$name --version: wrote to standard error: $err"
  first=$(head -n1 "$WORK/out")
  [ "$first" = "$name (Quillory) $VERSION" ] || fail "$name --version: '$first', not '$name (Quillory) $VERSION'"
  [ "$(sed -n 2p "$WORK/out")" = "$copyright" ] ||
    fail "$name --version: '$(sed -n 2p "$WORK/out")', not the licence's '$copyright'"
  sed -n 3p "$WORK/out" | grep -q '^License MIT' || fail "$name --version: no licence line: $(sed -n 3p "$WORK/out")"

  for wrong in --no-such-option -Z; do
    run "$cmd" "$wrong"
    [ "$status" = 1 ] || fail "$name $wrong: status $status, not 1"
    [ -z "$out" ] || fail "$name $wrong: wrote to standard output: $out"
    # Named without its dashes, as getopt names a short one ("invalid option -- 'Z'").
    named=${wrong#-}
    named=${named#-}
    head -n1 "$WORK/err" | grep -qF -- "$named" || fail "$name $wrong: first line does not name the option: $err"
    # The usage, or (qlry-print, as GNU programs do) where the help is.
    grep -qiE "^usage: $name " "$WORK/err" || grep -qxF "Try '$name --help'." "$WORK/err" ||
      fail "$name $wrong: no usage on standard error: $err"
  done
done

# Cases of the program host, as rows: status, a text standard error must
# hold (or - for empty), the command line. "--" alone leaves no operand:
# the program without a hand-over file, which shows its notice and ends.
cd "$WORK" || exit 1
printf '0=C\n' >"$WORK/plain"
while IFS='|' read -r want errtext args; do
  [ -n "$want" ] || continue
  read -ra argv <<<"$args"
  argv[0]=$BIN/${argv[0]}
  run "${argv[@]}"
  [ "$status" = "$want" ] || fail "$args: status $status, not $want ($err)"
  if [ "$errtext" = - ]; then
    [ -z "$err" ] || fail "$args: wrote to standard error: $err"
  else
    grep -qF -- "$errtext" "$WORK/err" || fail "$args: standard error lacks '$errtext': $err"
  fi
done <<'END'
1|extra operand 'two'|stripa one two
1|extra operand 'two'|label one two
2|--help: cannot read the hand-over file|stripa -- --help
2|-: cannot read the hand-over file|stripb -
2|-x: cannot read the hand-over file|label -- -x
0|-|stripc --help plain
1|unknown option '--help=x'|stripa --help=x
0|-|stripa --
2|qlryx: nothing: cannot read the hand-over file|qlryx nothing
1|no screen NAME given|qlry-view
1|--library needs a FILE|qlry-view --text --library
2|has no screen NOSUCH|qlry-view --text NOSUCH
END

# qlry-view reads another library with --library=FILE, and a name after "--".
run "$BIN/qlry-view" --text "--library=$BIN/../share/quillory/QLRY.screens" -- 10FORMAT
[ "$status" = 0 ] || fail "qlry-view --library=FILE: status $status ($err)"
grep -qF 'S  T  R  I  P  A' "$WORK/out" || fail "qlry-view --text 10FORMAT: not STRIPA's menu bar"

# Answering touches nothing: label makes no default hand-over file for it.
mkdir -p "$WORK/home"
for option in --help --version --no-such-option; do
  HOME=$WORK/home XDG_DATA_HOME='' "$BIN/label" "$option" >/dev/null 2>&1 </dev/null
  [ -z "$(ls -A "$WORK/home")" ] || fail "label $option made files: $(find "$WORK/home")"
done

# An answer that cannot be written is a failure, as in any GNU program.
for name in $hosted; do
  for option in --help --version; do
    "$BIN/$name" "$option" >/dev/full 2>/dev/null </dev/null
    status=$?
    [ "$status" != 0 ] || fail "$name $option >/dev/full: status 0"
  done
done

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
