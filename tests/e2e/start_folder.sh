#!/usr/bin/env bash
# start_folder.sh: the folder the built game works in, started as its desktop entry starts it and from a terminal, and its window's class.
#
# Usage: start_folder.sh PATH_TO_PUZZLE PATH_TO_DESKTOP_ENTRY (under an X server, e.g. xvfb-run).
# The game writes Puzzle.ini into its working folder at start-up; where it appears tells the folder.
set -euo pipefail
game=$1
entry=$2
tmp=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# The desktop entry's own command, with the built game in place of the installed one.
read -ra menu <<< "$(sed -n 's/^Exec=//p' "$entry")"
[ "${menu[0]}" = puzzle ] || { echo "FAIL: the entry's command does not start with the game: ${menu[*]}"; exit 1; }
menu[0]=$game

home=$tmp/home
here=$tmp/here
mkdir -p "$home/.config" "$here"
unset XDG_CONFIG_HOME PUZZLE_START_IN

# Starts the game in $here with the command given and sets found to the folder
# where Puzzle.ini appears: $here, $home or $home/Bilder.
where() {
  rm -f "$here/Puzzle.ini" "$home/Puzzle.ini" "$home/Bilder/Puzzle.ini"
  (cd "$here" && HOME=$home exec "$@") &
  pid=$!
  local deadline=$((SECONDS + 120))
  found=
  while [ -z "$found" ]; do
    for dir in "$here" "$home" "$home/Bilder"; do
      [ ! -e "$dir/Puzzle.ini" ] || found=$dir
    done
    if [ -z "$found" ]; then
      kill -0 "$pid" 2>/dev/null || { echo "the game ended before writing Puzzle.ini" >&2; exit 1; }
      [ "$SECONDS" -lt "$deadline" ] || { echo "no Puzzle.ini after 120 s" >&2; exit 1; }
      sleep 0.1
    fi
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

fail=0
expect() {
  local what=$1 want=$2
  shift 2
  where "$@"
  if [ "$found" = "$want" ]; then
    echo "ok: $what: $found"
  else
    echo "FAIL: $what: Puzzle.ini in $found, expected in $want"
    fail=1
  fi
}

echo 'XDG_PICTURES_DIR="$HOME/Bilder"' > "$home/.config/user-dirs.dirs"
expect "menu, pictures folder missing" "$home" "${menu[@]}"
mkdir "$home/Bilder"
expect "menu, pictures folder present" "$home/Bilder" "${menu[@]}"
expect "terminal" "$here" "$game"
# Started by an entry that set the folder through the environment, as the game's first ones did.
expect "environment" "$home/Bilder" env PUZZLE_START_IN=pictures "$game"
# What a launcher may add (a file, an option the game does not know) never stops the game.
expect "other arguments beside the option" "$home/Bilder" "$game" picture.png --start-in=pictures --fullscreen
expect "other arguments alone" "$here" "$game" --fullscreen picture.png

# A dock ties the window to its launcher by the window's class, which GTK takes from the
# program's name: the entry's StartupWMClass must be it.
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
(cd "$here" && HOME=$home exec "${menu[@]}") &
pid=$!
deadline=$((SECONDS + 120))
until xdotool search --onlyvisible --pid "$pid" --class "^$class\$" >/dev/null 2>&1; do
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the game ended before showing its window"; exit 1; }
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "FAIL: no window of class '$class' after 120 s"
    fail=1
    break
  fi
  sleep 0.1
done
[ "$SECONDS" -ge "$deadline" ] || echo "ok: window class $class"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
exit $fail
