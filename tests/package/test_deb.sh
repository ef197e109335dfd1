#!/usr/bin/env bash
# The Debian package as a user gets it: built the Debian way by
# dpkg-buildpackage from debian/ (tools/build-deb, as make deb does), with
# its debug symbols package; lintian --pedantic finds no error and no
# warning in either; its control fields name the maintainer, the section
# and every library the programs link (the C++ library shared, as Debian
# links it); its files are the commands in /usr/bin, the screen library in
# /usr/share/quillory, a compressed man page for every command, the bash
# completions where bash-completion finds them, the copyright and the
# changelog. Unpacked into a temporary root, the programs run from there:
# each finds its screen library from its own directory (also through a
# symbolic link, and not without it), label starts the label programs
# beside it and they start it again, and every man page renders without a
# warning.
#
#   test_deb.sh SOURCE_DIR BUILD_DIR VERSION
SOURCE=$(cd "${1:?usage: $0 SOURCE_DIR BUILD_DIR VERSION}" && pwd)
BUILD=$(cd "${2:?}" && pwd)
VERSION=${3:?}
MAN=$SOURCE/man
. "$(dirname "$0")/../terminal/lib.sh" "$BUILD/bin"

for tool in dpkg-deb dpkg dpkg-buildpackage dpkg-parsechangelog lintian man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/check-deps test installs it)"
done

# The package's version is the suite's.
[ "$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Version)" = "$VERSION" ] ||
  fail "debian/changelog is at $(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Version), the suite at $VERSION"

# Built into the test's own directory: the checkout and its build trees stay as they are.
"$SOURCE/tools/build-deb" "$WORK/pkg" 2 >/dev/null || fail "tools/build-deb failed"
ARCH=$(dpkg --print-architecture)
DEB=$WORK/pkg/quillory_${VERSION}_$ARCH.deb
DBGSYM=$WORK/pkg/quillory-dbgsym_${VERSION}_$ARCH.deb
CHANGES=$WORK/pkg/quillory_${VERSION}_$ARCH.changes
for f in "$DEB" "$DBGSYM" "$CHANGES"; do
  [ -f "$f" ] || fail "dpkg-buildpackage made no $(basename "$f"): $(ls "$WORK/pkg")"
done

# lintian on everything the build made, pedantic: no error, no warning.
status=0
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning \
  "$CHANGES" >"$WORK/lintian" 2>&1 || status=$?
# What lintian says goes to the log (its note on running as root left out).
grep -v '^running with root privileges' "$WORK/lintian" >&2 || true
[ "$status" = 0 ] || fail "lintian --pedantic: status $status"
grep -qE '^[EW]: ' "$WORK/lintian" && fail "lintian --pedantic reports errors or warnings"

# Control fields.
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = quillory ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
field Maintainer | grep -qE '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Description)" ] || fail "no Description"

# The file list: what must be there, and nothing outside these places.
dpkg-deb -c "$DEB" | awk '{ print $6 ($7 == "->" ? " -> " $8 : "") }' | sed 's|^\./||' >"$WORK/list"
has() { grep -qxF -- "$1" "$WORK/list" || fail "the package lacks $1"; }
for p in label stripa stripb stripc qlry-view qlry-print; do has "usr/bin/$p"; done
has "usr/bin/qlry -> label"
has "usr/bin/qlryx -> label"
has usr/share/quillory/QLRY.screens
for page in "$MAN"/*.1; do has "usr/share/man/man1/$(basename "$page").gz"; done
has "usr/share/man/man1/qlry.1.gz -> label.1.gz"
has "usr/share/man/man1/qlryx.1.gz -> label.1.gz"
has usr/share/doc/quillory/copyright
has usr/share/doc/quillory/changelog.gz
has usr/share/bash-completion/completions/qlry-print
has usr/share/bash-completion/completions/label
for c in qlry qlryx stripa stripb stripc; do has "usr/share/bash-completion/completions/$c -> label"; done
module=$(grep -xE 'usr/lib/([^/]+/)?quillory/quillory-pages[.]so' "$WORK/list" || true)
[ -n "$module" ] || fail "the package lacks the page module (usr/lib/.../quillory/quillory-pages.so)"
stray=$(grep -vE '^usr/($|bin/|lib/$|lib/([^/]+/)?$|lib/([^/]+/)?quillory/|share/$|share/(quillory|man|man/man1|doc|doc/quillory|bash-completion|bash-completion/completions)/)' "$WORK/list" || true)
[ -z "$stray" ] || fail "files outside /usr/bin, the page module's directory, /usr/share/{quillory,man/man1,doc/quillory,bash-completion/completions}: $stray"

dpkg-deb -x "$DEB" "$WORK/root"
ROOT=$WORK/root
for exe in "$ROOT"/usr/bin/*; do
  name=$(basename "$exe")
  [ -f "$ROOT/usr/share/man/man1/$name.1.gz" ] || fail "/usr/bin/$name has no man page"
done

# Hardened as dpkg-buildflags has it, stripped (the symbols are in the
# dbgsym package), and the C++ library shared.
for exe in "$ROOT"/usr/bin/* "$ROOT/$module"; do
  [ -L "$exe" ] && continue
  name=$(basename "$exe")
  readelf -d "$exe" | grep -q 'FLAGS.*BIND_NOW' || fail "$name is not linked with -z now"
  readelf -lW "$exe" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
  readelf -SW "$exe" | grep -q '\.debug_info' && fail "$name is not stripped"
  readelf -d "$exe" | grep -qF '[libstdc++.so.6]' || fail "$name does not link the shared libstdc++"
done

# Depends names the package of every library the programs need themselves
# (their NEEDED entries); what those libraries need comes with their own
# packages' Depends, as dpkg-shlibdeps has it.
depends=$(field Depends)
owner() { # the package that holds library file $1
  local path
  for path in "$1" "/usr$1" "$(readlink -f "$1")"; do
    dpkg -S "$path" 2>/dev/null | sed -n '1s/[:,].*//p' | grep . && return 0
  done
  return 1
}
for exe in "$ROOT"/usr/bin/* "$ROOT/$module"; do
  [ -L "$exe" ] && continue
  needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  ldd "$exe" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' | while read -r soname lib; do
    printf '%s\n' "$needed" | grep -qxF -- "$soname" || continue
    pkg=$(owner "$lib") || { echo "FAIL: no package holds $lib" >&2; exit 1; }
    case ", $depends" in
      *[,\|]" $pkg"[\ ,]* | *[,\|]" $pkg") ;;
      *) echo "FAIL: Depends ($depends) lacks $pkg, which holds $lib for $(basename "$exe")" >&2; exit 1 ;;
    esac
  done || fail "Depends incomplete"
done

# The spooler library is loaded only when a spooler job needs it: no NEEDED
# entry names it, so Depends must.
case ", $depends" in
  *[,\|]" libcups2"[\ ,]* | *[,\|]" libcups2") ;;
  *) fail "Depends ($depends) lacks libcups2, loaded for cups: printer targets" ;;
esac

# Unpacked programs, without a terminal.
# A job to a page printer loads the page module from its installed place.
mkdir -p "$WORK/pages/C/LABELS"
printf 'HELLO\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nRES\r\n1\r\n23\r\n' >"$WORK/pages/C/LABELS/ACME.LB1"
printf '0=C\n1=1\n3=LABELS\n6=LPT1\n7=PRINTER 1\n15=:\nmount C=%s\ndevice LPT1=%s\npages LPT1=pdf\n' \
  "$WORK/pages/C" "$WORK/pages/out.pdf" >"$WORK/pages/handover"
"$ROOT/usr/bin/qlry-print" -q -H "$WORK/pages/handover" -n 2 ACME 2>"$WORK/err" ||
  fail "unpacked qlry-print to a page printer: $(cat "$WORK/err")"
head -c 5 "$WORK/pages/out.pdf" | grep -q '^%PDF-' || fail "unpacked qlry-print to a page printer made no PDF"
"$ROOT/usr/bin/label" --help >"$WORK/out" </dev/null || fail "unpacked label --help: status $?"
head -n1 "$WORK/out" | grep -q '^Usage: label ' || fail "unpacked label --help: $(head -n1 "$WORK/out")"
"$ROOT/usr/bin/qlry-view" --text 10FORMAT >"$WORK/out" 2>&1 || fail "unpacked qlry-view: $(cat "$WORK/out")"
grep -qF 'S  T  R  I  P  A' "$WORK/out" || fail "unpacked qlry-view: not STRIPA's menu bar"
mkdir -p "$WORK/elsewhere" "$WORK/bare/bin"
ln -s "$ROOT/usr/bin/qlry-view" "$WORK/elsewhere/qlry-view"
"$WORK/elsewhere/qlry-view" --text 35FORMAT >"$WORK/out" 2>&1 || fail "qlry-view through a link: $(cat "$WORK/out")"
grep -qF 'S  T  R  I  P  B' "$WORK/out" || fail "qlry-view through a link: not STRIPB's menu bar"
cp "$ROOT/usr/bin/qlry-view" "$WORK/bare/bin/"
"$WORK/bare/bin/qlry-view" --text 10FORMAT >/dev/null 2>"$WORK/err" && fail "qlry-view without a library beside it: status 0"
grep -qF "$WORK/bare/" "$WORK/err" || fail "qlry-view without a library: $(cat "$WORK/err")"

# The unpacked suite on a terminal: label, each label program from its menu
# (with the stored screens of the unpacked library), and back to label,
# which no menu line names: it is the one beside the label program.
mkdir -p "$WORK/C/LABELS"
printf '0=C\n1=1\n3=LABELS\n6=LPT1\n7=PRINTER 1\n15=:\nmount C=%s\ndevice LPT1=%s\n' \
  "$WORK/C" "$WORK/PRINTER.PRN" >"$WORK/handover"
start_pane "'$ROOT/usr/bin/label' '$WORK/handover'; echo \$? >'$WORK/status'; read _"
for row in "1 S  T  R  I  P  A" "2 S  T  R  I  P  B" "3 S  T  R  I  P  C"; do
  read -r key title <<<"$row"
  FAIL_CONTEXT="key $key"
  wait_screen "QUILLORY LABEL MENU"
  send "$key"
  wait_screen "$title"
  wait_text 24 29 ' DATA FILES - C:\LABELS\'
  send Left
  wait_until "EXIT T0 MENU highlighted" is_highlighted 12 "EXIT T0 MENU"
  send Enter
done
FAIL_CONTEXT=''
wait_screen "QUILLORY LABEL MENU"
send q
wait_file "$WORK/status"
[ "$(cat "$WORK/status")" = 0 ] || fail "unpacked label ended with status $(cat "$WORK/status")"

# Every installed page, as man shows it: no warning, the usual sections, a
# NAME line that whatis can read and that names the page's command, and man
# finds it by name in the unpacked tree.
sections="NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES EXIT.STATUS EXAMPLES SEE.ALSO"
for page in "$ROOT"/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  FAIL_CONTEXT="$name(1)"
  MANWIDTH=80 man --warnings=w -l "$page" >"$WORK/out" 2>"$WORK/err" || fail "man -l: status $?"
  [ ! -s "$WORK/err" ] || fail "man -l: $(cat "$WORK/err")"
  for s in $sections; do grep -qE "^$s\$" "$WORK/out" || fail "no section ${s/./ }"; done
  if command -v lexgrog >/dev/null; then
    lexgrog "$page" | grep -qF "\"$name - " || fail "NAME line does not name $name: $(lexgrog "$page")"
  fi
  MANWIDTH=80 man -M "$ROOT/usr/share/man" "$name" >"$WORK/byname" 2>&1 || fail "man $name: $(cat "$WORK/byname")"
  cmp -s "$WORK/out" "$WORK/byname" || fail "man $name shows another page than man -l"
done
FAIL_CONTEXT=''

# label(1) and stripa(1) hold the same text on the hand-over file, drives and
# printer targets.
shared() { sed -n '/^\.\\" ---- The hand-over file/,/^\.\\" ---- end of the shared text/p' "$1"; }
[ -n "$(shared "$MAN/label.1")" ] || fail "label.1 has no shared hand-over text"
diff <(shared "$MAN/label.1") <(shared "$MAN/stripa.1") >&2 ||
  fail "label.1 and stripa.1 differ in the hand-over file, drives and printer targets"
