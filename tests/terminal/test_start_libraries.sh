#!/usr/bin/env bash
# Every command starts without the drawing libraries (cairo, fontconfig and
# those under them): only a page job or a picture loads them, through the
# page module, which is where the commands look for it.
#   test_start_libraries.sh BIN_DIR
set -eu
BIN=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
for cmd in stripa stripb stripc label qlry-print qlry-view; do
  if ldd "$BIN/$cmd" | grep -E 'lib(cairo|fontconfig|freetype|pixman|png)'; then
    echo "FAIL: $cmd loads the drawing libraries at every start" >&2
    exit 1
  fi
done
module=$(find "$BIN/.." -name quillory-pages.so | head -1)
[ -n "$module" ] || { echo "FAIL: no page module in the build tree" >&2; exit 1; }
ldd "$module" | grep -q libcairo || { echo "FAIL: the page module does not draw with cairo" >&2; exit 1; }
echo "ok"
