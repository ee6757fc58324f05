#!/bin/sh
# The Windows tests run as scripts/test-windows sets them up, whatever form
# BUILD_DIR was given in: Wine's prefix inside the build directory (not in
# the source tree, not ~/.wine), a display of their own, and the Linux
# programs they compare with where the configuration says they are.
#
#   run_setup_check.sh BUILD_DIR HOST_LIST HOST_WINDOW
set -eu
build=$1 host_list=$2 host_window=$3
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
case "${WINEPREFIX:-}" in
"$build"/*) ;;
*) fail "the Wine prefix '${WINEPREFIX:-}' is not inside the build directory $build (run scripts/test-windows)" ;;
esac
[ -f "$WINEPREFIX/system.reg" ] || fail "no Wine prefix at $WINEPREFIX"
[ -n "${DISPLAY:-}" ] || fail "no display"
[ -x "$host_list" ] || fail "no Linux slicewatcher-list at '$host_list'"
[ -x "$host_window" ] || fail "no Linux slicewatcher at '$host_window'"
echo "ok: $WINEPREFIX, $DISPLAY"
