#!/usr/bin/env bash
# decoder_ends_with_game.sh: the decoders' helper and a picture's decoder process, even a stopped one, end when the game ends, killed or not.
#
# Usage: decoder_ends_with_game.sh PATH_TO_PUZZLE SLOW_PICTURE (under an X server, e.g. xvfb-run).
set -euo pipefail
game=$1
slow=$2
tmp=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# The start-up picture keeps its decoder busy for seconds.
cp "$slow" "$tmp/a.jpg"

# A zombie whose parent has gone is reaped by the system; until then it has ended.
ended() {
  ! kill -0 "$1" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]
}

# Starts the game, stops its decoder once confined, ends the game with the signal given and
# checks that the helper and the decoder end too.
end_with() {
  (cd "$tmp" && exec "$game") 2>"$tmp/stderr" &
  pid=$!
  local helper= decoder=
  for _ in $(seq 600); do
    # The game's helper forks the decoders: told apart from other children by their names.
    helper=$(pgrep -P "$pid" -x puzzle-helper | head -n1 || true)
    [ -n "$helper" ] && decoder=$(pgrep -P "$helper" -x puzzle-decoder | head -n1 || true)
    [ -n "$decoder" ] && break
    sleep 0.05
  done
  [ -n "$decoder" ] || { echo "no decoder process came"; cat "$tmp/stderr"; return 1; }
  # Stopped before it asked to end with its parent, it would not: it is stopped once it runs
  # confined, which it does after asking.
  for _ in $(seq 600); do
    grep -qs '^Seccomp:[[:space:]]*2' "/proc/$decoder/status" && break
    sleep 0.01
  done
  kill -STOP "$decoder"
  kill "-$1" "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  for _ in $(seq 200); do
    if ended "$decoder" && ended "$helper"; then
      echo "SIG$1: the helper and the decoder process ended with the game"; return 0
    fi
    sleep 0.05
  done
  echo "SIG$1: helper $helper or decoder process $decoder outlived the game"
  kill -9 "$decoder" "$helper" 2>/dev/null || true
  return 1
}

end_with KILL
end_with TERM
