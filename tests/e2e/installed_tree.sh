#!/usr/bin/env bash
# installed_tree.sh: the files `cmake --install` lays down find one another as on an installed system.
#
# Usage: installed_tree.sh BUILD_DIR APP_ID LOCALE_FROM_GAME LANGUAGES...
# The path is the one the game looks along, relative to its own folder.
set -euo pipefail
build=$1
id=$2
locale_from_game=$3
shift 3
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
# Debian's games: the program in games/ (on Debian's PATH for its users), its manual in
# section 6, and the catalogs where the game looks from there. Its decoders are forked
# from it: it is the one program.
games=$tree/usr/games
check "program the desktop entry starts, among the games" "$games/$(sed -n 's/^TryExec=//p' "$entry")"
# The command is the game itself, with no wrapper (such as env) before it.
exec_word=$(sed -n 's/^Exec=//p' "$entry" | awk '{ print $1 }')
check "program of the entry's command" "$games/$exec_word"
check "icon the desktop entry names" "$share/icons/hicolor/scalable/apps/$(sed -n 's/^Icon=//p' "$entry").svg"
programs=$(find "$tree" -type f -perm -u+x | sed "s|^$tree||")
if [ "$programs" = /usr/games/puzzle ]; then echo "ok: the game is the one program"; else
  echo "FAIL: programs installed: $programs"; fail=1; fi
check "manual page" "$share/man/man6/puzzle.6.gz"
for lang in "$@"; do
  check "$lang catalog in the standard place" "$share/locale/$lang/LC_MESSAGES/puzzle.mo"
  check "$lang catalog where the game looks for it" "$games/$locale_from_game/$lang/LC_MESSAGES/puzzle.mo"
  if grep -q "^Name\[$lang\]=" "$entry" && grep -q "^Comment\[$lang\]=" "$entry" &&
     grep -q "^Keywords\[$lang\]=" "$entry"; then
    echo "ok: desktop entry in $lang"
  else
    echo "FAIL: desktop entry without its $lang Name, Comment or Keywords"; fail=1
  fi
done
check "licence" "$share/doc/puzzle/copyright"
# The software-centre file, and that its launchable desktop entry is there.
appstreamcli validate-tree --no-net "$tree" || fail=1
exit $fail
