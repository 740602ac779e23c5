#!/usr/bin/env bash
# installed_tree.sh: the files `cmake --install` lays down find one another as on an installed system.
#
# Usage: installed_tree.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cmake --install "$build" --prefix "$tree/usr" >/dev/null
share=$tree/usr/share
fail=0
check() {
  if [ -e "$2" ]; then echo "ok: $1"; else echo "FAIL: $1: no $2"; fail=1; fi
}
entry=$share/applications/$id.desktop
check "desktop entry named after the id" "$entry"
check "program the desktop entry starts" "$tree/usr/bin/$(sed -n 's/^TryExec=//p' "$entry")"
check "icon the desktop entry names" "$share/icons/hicolor/scalable/apps/$(sed -n 's/^Icon=//p' "$entry").svg"
check "decoder the game starts" "$tree/usr/libexec/puzzle/puzzle-decoder"
check "manual page" "$share/man/man6/puzzle.6.gz"
check "licence" "$share/doc/puzzle/copyright"
# The software-centre file, and that its launchable desktop entry is there.
appstreamcli validate-tree --no-net "$tree" || fail=1
exit $fail
