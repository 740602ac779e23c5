#!/usr/bin/env bash
# bad_startup_picture.sh: the built game started in a folder whose picture crashes the toolkit's decoder stays up, without a picture.
#
# Usage: bad_startup_picture.sh PATH_TO_PUZZLE FINDINGS_DIR GOOD_PICTURE (under an X server, e.g. xvfb-run).
# Each finding is named as a start-up picture; content decides how it is decoded.
set -euo pipefail
game=$1
findings=$2
good=$3
tmp=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# Starts the game in a folder holding only the given file as picture.jpg and, once start-up is
# over, sets title to its main window's title; empty when the game has died. Start-up is over
# when the picture's game has begun (its title is set after the shuffle); else a few seconds
# after a decoder of the game's has come and gone, time for any fitting and shuffle of what it
# sent, or at the latest once the game's longest wait for a decoder has passed since its
# window appeared.
start() {
  local folder=$tmp/$(basename "$1")
  mkdir -p "$folder"
  cp "$1" "$folder/picture.jpg"
  (cd "$folder" && exec "$game") 2>"$folder/stderr" &
  pid=$!
  local deadline=$((SECONDS + 120)) window= shown= seen= over= helper=
  title=
  local status
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      pid=
      echo "the game ended with status $status; its standard error:"
      tail -n 40 "$folder/stderr"
      return
    fi
    # A decoder process: a child of the game's helper.
    helper=$(pgrep -P "$pid" -x puzzle-helper | head -n1 || true)
    if [ -n "$helper" ] && pgrep -P "$helper" -x puzzle-decoder >/dev/null; then
      seen=1
    elif [ -n "$seen" ] && [ -z "$over" ]; then
      over=$((SECONDS + 5))
    fi
    if [ -z "$window" ]; then
      window=$(xdotool search --onlyvisible --pid "$pid" --name '^(Puzzle|Default image )$' 2>/dev/null |
               head -n1 || true)
      [ -z "$window" ] || shown=$SECONDS
    fi
    if [ -n "$window" ] && { [ "$(xdotool getwindowname "$window")" = "Default image " ] ||
                             { [ -n "$over" ] && [ "$SECONDS" -ge "$over" ]; } ||
                             [ "$SECONDS" -ge $((shown + 15)) ]; }; then
      kill -0 "$pid" 2>/dev/null && title=$(xdotool getwindowname "$window")
      break
    fi
    sleep 0.02
  done
  [ -n "$window" ] || echo "no window of the game's within 120 s"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

fail=0
# The check itself: a good picture becomes the start-up game.
start "$good"
if [ "$title" = "Default image " ]; then echo "ok: a good picture is taken"; else
  echo "FAIL: a good picture gave the title '$title'"; fail=1; fi
for finding in "$findings"/*; do
  start "$finding"
  if [ "$title" = "Puzzle" ]; then
    echo "ok: $(basename "$finding"): the game runs without a picture"
  elif [ "$title" = "Default image " ] && [[ $(basename "$finding") == *hang* ]]; then
    # A decoder that is only slow (the PCX one ends in about ten seconds under the
    # sanitizers) may finish within the game's wait on a fast machine: its picture is then
    # a picture. Either way the game lives.
    echo "ok: $(basename "$finding"): the game runs, with what the slow decoder made"
  else
    echo "FAIL: $(basename "$finding"): title '$title' (empty: the game died)"
    fail=1
  fi
done
exit $fail
