#!/usr/bin/env bash
# screenshots.sh: takes the screenshots in docs/screenshots/ of the game played under a virtual X server.
#
# Usage: scripts/screenshots.sh [PATH_TO_PUZZLE]
# Without a program it builds the release one (as scripts/play.sh does). The game plays the
# sample picture in English with the default piece size; xdotool moves the pointer as a player
# would: onto the eye and off, then onto a piece until the bar springs up.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/docs/screenshots
if [ -z "${PUZZLE_SCREENSHOTS_DISPLAY:-}" ]; then
  "$top/scripts/deps.sh" test
  game=${1:-}
  if [ -z "$game" ]; then
    cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DPUZZLE_TESTS=OFF -DPUZZLE_BENCH=OFF
    cmake --build "$top/build/release" -j"$(nproc)" --target puzzle
    game=$top/build/release/puzzle
  fi
  export PUZZLE_SCREENSHOTS_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$(realpath "$game")"
fi
game=$1
play=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$play"' EXIT
cp "$top/assets/sample.png" "$play/"
# Short resting times, so that the script does not wait long; the press time long enough
# that the bar stays up while it is taken.
printf 'Piece_Size=80\nSelect_Time=500\nPress_Time=60000\nUse_Square=1\n' > "$play/Puzzle.ini"
(cd "$play" && LANGUAGE=en LC_ALL=C.UTF-8 exec "$game") &
pid=$!

# Waits until the window's picture stops changing: two shots a quarter-second apart alike.
settled() {
  local last= now= n=0
  while [ $n -lt 240 ]; do
    now=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    [ "$now" != "$last" ] || return 0
    last=$now
    sleep 0.25
    n=$((n + 1))
  done
  echo "the window never settled" >&2
  exit 1
}
shot() {
  settled "$1"
  import -window "$1" "$out/$2"
  echo "$out/$2"
}

mkdir -p "$out"
# The start-up picture's title, once it is on the board.
window=$(xdotool search --sync --onlyvisible --name '^Default image')
xdotool mousemove 1000 1000
# The original view, once the shuffle has played.
shot "$window" original.png
# The board's top-left piece holds the eye: the menu bar is less than 40 pixels high, so
# (40, 60) lies within the first 80-pixel piece; off it again, the game starts.
xdotool mousemove 40 60
sleep 0.5
xdotool mousemove 300 250
sleep 0.2
xdotool mousemove 290 260
# The bar springs up once the pointer has rested for the select time (500 ms above).
sleep 1
shot "$window" bar.png
xdotool mousemove 1000 1000
# The Assistance dialog, opened by its menu's access keys.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+o
sleep 0.5
xdotool key a
dialog=$(xdotool search --sync --onlyvisible --name '^Assistance$')
shot "$dialog" assistance.png
