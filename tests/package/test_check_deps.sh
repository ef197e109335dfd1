#!/usr/bin/env bash
# tools/check-deps: what it installs for building the package is exactly
# debian/control's Build-Depends (with the build-essential set that Debian
# takes as given), and this machine has them all; the README's table of
# packages names what check-deps installs for each target; as a user who is not root
# it names the missing packages and the sudo apt-get install line; as root
# it shows apt's own output, refreshes the package lists once when apt
# cannot install, and on a failure leaves apt's reason on the screen. apt is
# a stand-in here: the test installs nothing.
#
#   test_check_deps.sh SOURCE_DIR
SOURCE=$(cd "${1:?usage: $0 SOURCE_DIR}" && pwd)
CHECK=$SOURCE/tools/check-deps
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillory-check-deps.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
chmod 755 "$WORK"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Build-Depends, one name a line, debhelper-compat as the package that provides it.
build_depends() {
  sed -n '/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://;/^[^ ]/d;p}' "$SOURCE/debian/control" |
    tr ',' '\n' | sed 's/([^)]*)//; s/^ *//; s/ *$//; /^$/d; s/^debhelper-compat$/debhelper/' | sort
}
listed=$("$CHECK" --list build deb | grep -vxE 'build-essential|dpkg-dev' | sort)
[ -n "$listed" ] || fail "check-deps --list build deb lists nothing"
[ "$listed" = "$(build_depends)" ] ||
  fail "check-deps installs for the package: $(echo $listed); Build-Depends: $(echo $(build_depends))"
"$CHECK" --list build deb | grep -qx build-essential || fail "check-deps does not want build-essential"
if command -v dpkg-checkbuilddeps >/dev/null; then
  (cd "$SOURCE" && dpkg-checkbuilddeps) || fail "Build-Depends not installed on this machine"
fi

# The README's table of packages: the build row as check-deps lists it, each
# other row what its target wants besides.
readme_row() { # readme_row TEXT: the packages of the README row starting with TEXT, one a line
  grep -F "| $1" "$SOURCE/README.md" | head -n 1 | awk -F'|' '{print $3}' | tr ' ' '\n' | sed '/^$/d'
}
besides() { # besides TARGET: what check-deps wants for TARGET and not for build, in its order
  "$CHECK" --list "$1" | grep -vxF -f <("$CHECK" --list build)
}
for row in "build:building the programs" "deb:the package" "fuzz:the fuzzers" "test:the tests"; do
  target=${row%%:*} text=${row#*:}
  if [ "$target" = build ]; then want=$("$CHECK" --list build); else want=$(besides "$target"); fi
  got=$(readme_row "$text")
  [ -n "$got" ] || fail "README: no row \"$text\" in the table of packages"
  [ "$got" = "$want" ] ||
    fail "README lists for $target: $(echo $got); check-deps: $(echo $want)"
done

# A PATH without g++, make, cmake and pkg-config: those are missing, the
# libraries not.
mkdir -p "$WORK/bin"
ln -s "$(command -v id)" "$WORK/bin/id"
want_missing="build-essential cmake pkgconf"

# As a user who is not root.
as_user() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups env PATH="$WORK/bin" /bin/sh "$CHECK" build
  else
    env PATH="$WORK/bin" /bin/sh "$CHECK" build
  fi
}
as_user >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" = 1 ] || fail "not root: status $status, not 1"
[ ! -s "$WORK/out" ] || fail "not root: wrote to standard output: $(cat "$WORK/out")"
grep -qxF "  sudo apt-get install $want_missing" "$WORK/err" ||
  fail "not root: no 'sudo apt-get install $want_missing' line: $(cat "$WORK/err")"

# As root, with a stand-in apt-get that fails its first install and logs its calls.
if [ "$(id -u)" = 0 ]; then
  cat >"$WORK/bin/apt-get" <<END
#!/bin/sh
echo "\$*" >>"$WORK/apt.log"
echo "Reading package lists..."
case "\$*" in
  *" update") : >"$WORK/updated"; echo "Hit:1 http://deb.example stable InRelease" ;;
  *" install "*)
    if [ -e "$WORK/updated" ] && [ ! -e "$WORK/always-fail" ]; then echo "Setting up cmake (3.25.1-1) ..."; exit 0; fi
    echo "E: Unable to locate package cmake" >&2
    exit 100 ;;
esac
END
  chmod +x "$WORK/bin/apt-get"
  env PATH="$WORK/bin" /bin/sh "$CHECK" build >"$WORK/out" 2>"$WORK/err"
  status=$?
  [ "$status" = 0 ] || fail "root: status $status after a refresh of the lists: $(cat "$WORK/err")"
  grep -qF "Setting up cmake" "$WORK/out" || fail "root: apt's progress not shown: $(cat "$WORK/out")"
  grep -qF "E: Unable to locate package cmake" "$WORK/err" || fail "root: apt's first failure not shown"
  expected="-o DPkg::Lock::Timeout=300 install -y --no-install-recommends $want_missing
-o DPkg::Lock::Timeout=300 update
-o DPkg::Lock::Timeout=300 install -y --no-install-recommends $want_missing"
  [ "$(cat "$WORK/apt.log")" = "$expected" ] || fail "root: apt-get called as: $(cat "$WORK/apt.log")"

  rm -f "$WORK/apt.log" "$WORK/updated"
  touch "$WORK/always-fail"
  env PATH="$WORK/bin" /bin/sh "$CHECK" build >"$WORK/out" 2>"$WORK/err"
  status=$?
  [ "$status" = 1 ] || fail "root, apt failing: status $status, not 1"
  [ "$(grep -c 'E: Unable to locate package cmake' "$WORK/err")" = 2 ] || fail "root, apt failing: apt's reason not shown: $(cat "$WORK/err")"
  grep -qF "could not install: $want_missing" "$WORK/err" || fail "root, apt failing: $(cat "$WORK/err")"
fi

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "check-deps: all cases passed"
