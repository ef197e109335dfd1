#!/usr/bin/env bash
# The bash completions as a user meets them: installed with the suite
# (cmake --install into a prefix whose bin/ is on PATH and whose share/ is
# on XDG_DATA_DIRS, as /usr and /usr/local are by default), found there by
# bash-completion's own loader from the command's name, and asked for with
# the words of a command line split as bash splits them. qlry-print
# completes its options as its --help lists them, the label names of the
# data directory of the hand-over file in force (the one given with -H or
# --handover, else the menu program's default; its escapes decoded, each
# part matched ignoring case), a path to a label file, the spooler's queues
# after -d and -p cups:, and a data file after -m; label, qlry, qlryx,
# stripa, stripb and stripc complete a hand-over file. A file name in the
# data directory is offered as it is and never run.
#
#   test_completion.sh SOURCE_DIR BUILD_DIR
SOURCE=$(cd "${1:?usage: $0 SOURCE_DIR BUILD_DIR}" && pwd)
BUILD=$(cd "${2:?}" && pwd)
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillory-completion.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[ -r "$BASH_COMPLETION" ] || { echo "FAIL: no $BASH_COMPLETION (Debian package bash-completion)" >&2; exit 1; }
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
[ -f "$WORK/prefix/share/bash-completion/completions/qlry-print" ] ||
  fail "no completion for qlry-print in share/bash-completion/completions"

# The default hand-over file names drive C and the data directory JOBS\2024
# (a "\\" escape), found on disk in other letter cases.
export HOME=$WORK/home
unset XDG_DATA_HOME
mkdir -p "$HOME/.local/share/quillory" "$WORK/drive/jobs/2024/DIR.LB1" "$WORK/other" "$WORK/cwd" "$WORK/xdg/quillory"
printf '# the default\n0=c\n1=1\n3=JOBS\\\\2024\nmount C=%s\n' "$WORK/drive" >"$HOME/.local/share/quillory/handover"
(cd "$WORK/drive/jobs/2024" && touch ACME.LB1 ACME.LB2 BOX.LB3 zeta.lb1 NOTES.TXT \
  '$(touch pwned)`touch pwned`.LB1')
# Another drive and an escaped byte in the mount directory (\x72 is "r").
printf '0=D\r\n3=\r\nmount d=%s\\x72\r\n' "$WORK/othe" >"$WORK/other.handover"
touch "$WORK/other/OTHER.LB2"
printf '0=C\n3=\nmount C=%s\n' "$WORK/xdg" >"$WORK/xdg/quillory/handover"
touch "$WORK/xdg/FROMXDG.LB3"
(cd "$WORK/cwd" && touch data.csv shop.handover ./-odd.handover)
# The spooler's queues, as lpstat -e lists them.
mkdir -p "$WORK/fakebin"
printf '#!/bin/sh\n[ "$1" = -e ] && printf "LX350\\nOFFICE\\n"\n' >"$WORK/fakebin/lpstat"
chmod +x "$WORK/fakebin/lpstat"

# complete LINE: the completions of LINE with the cursor at its end, sorted,
# one a line, in a bash with bash-completion, the prefix on PATH and XDG_DATA_DIRS.
complete_line() {
  (
    cd "$WORK/cwd" || exit 1
    PATH=$WORK/prefix/bin:$WORK/fakebin:/usr/bin:/bin XDG_DATA_DIRS=$WORK/prefix/share \
      BASH_COMPLETION_USER_DIR=$WORK/none \
      bash --norc --noprofile -c '
        . "$1"
        line=$2
        # The words as readline gives them: split at blanks, and each run
        # of word-break characters a word of its own.
        breaks=${COMP_WORDBREAKS//[ $'"'\t\n'"']/}
        COMP_WORDS=()
        word="" inbreak=0
        for ((i = 0; i < ${#line}; i++)); do
          c=${line:i:1}
          if [[ $c == " " ]]; then
            [[ $word ]] && COMP_WORDS+=("$word")
            word="" inbreak=0
          elif [[ $breaks == *"$c"* ]]; then
            if ((inbreak)); then word+=$c; else
              [[ $word ]] && COMP_WORDS+=("$word")
              word=$c inbreak=1
            fi
          else
            ((inbreak)) && { COMP_WORDS+=("$word"); word="" inbreak=0; }
            word+=$c
          fi
        done
        COMP_WORDS+=("$word")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line COMP_POINT=${#line}
        cmd=${COMP_WORDS[0]}
        __load_completion "$cmd" || { echo "(no completion for $cmd)"; exit; }
        binding=$(complete -p "$cmd") || exit
        func=${binding#*-F }
        func=${func%% *}
        COMPREPLY=()
        "$func" "$cmd" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        ((${#COMPREPLY[@]})) && printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort
      ' complete "$BASH_COMPLETION" "$1"
  )
}

# Rows: the command line (cursor at its end) | the completions, blank-separated
# (@W is the test directory, - none).
while IFS='|' read -r line want; do
  [ -n "$line" ] || continue
  line=${line//@W/$WORK}
  want=${want//@W/$WORK}
  [ "$want" = - ] && want=''
  got=$(complete_line "$line" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "'$line': '$got', not '$want'"
done <<'END'
qlry-print |$(touch pwned)`touch pwned` ACME.LB1 ACME.LB2 BOX zeta
qlry-print b|BOX
qlry-print acme.lb|ACME.LB1 ACME.LB2
qlry-print -q -n 3 Z|zeta
qlry-print -H @W/other.handover |OTHER
qlry-print -H@W/other.handover o|OTHER
qlry-print --handover=@W/other.handover |OTHER
qlry-print -H @W/missing.handover |-
qlry-print @W/drive/jobs/2024/A|@W/drive/jobs/2024/ACME.LB1 @W/drive/jobs/2024/ACME.LB2
qlry-print -- -|-
qlry-print --he|--help
qlry-print -d |LX350 OFFICE
qlry-print -d o|OFFICE
qlry-print -p cups:|LX350 OFFICE
qlry-print -p cups:L|LX350
qlry-print -p cu|cups:
qlry-print -m |- data.csv
qlry-print -n |-
qlry-print ACME --version |-
stripa |-odd.handover data.csv shop.handover
stripb sh|shop.handover
stripc --h|--help
stripa shop.handover |-
label -- -|-odd.handover
qlry --|-- --help --version
qlryx --version |-
END

# An absolute XDG_DATA_HOME holds the default hand-over file; a relative one
# does not count.
[ "$(XDG_DATA_HOME=$WORK/xdg complete_line 'qlry-print ')" = FROMXDG ] ||
  fail "the default hand-over file under XDG_DATA_HOME: $(XDG_DATA_HOME=$WORK/xdg complete_line 'qlry-print ')"
[ "$(XDG_DATA_HOME=xdg complete_line 'qlry-print B')" = BOX ] ||
  fail "a relative XDG_DATA_HOME: $(XDG_DATA_HOME=xdg complete_line 'qlry-print B')"

# Every option that --help lists is offered.
offered=$(complete_line 'qlry-print -')
for option in $("$WORK/prefix/bin/qlry-print" --help | grep -oE '^ +-[-A-Za-z0-9]+|^ +-[A-Za-z], --[-a-z]+|  --[-a-z]+' | tr ',' ' '); do
  printf '%s\n' "$offered" | grep -qxF -- "${option}" || fail "'qlry-print -' does not offer $option: $offered"
done

# Nothing in a file name was run.
[ ! -e "$WORK/cwd/pwned" ] || fail "a label file's name was run by the completion"

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "completion: all cases passed"
