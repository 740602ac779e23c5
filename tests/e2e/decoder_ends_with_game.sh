#!/usr/bin/env bash
# decoder_ends_with_game.sh: a picture's decoder process, even a stopped one, ends when the game is killed.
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
(cd "$tmp" && exec "$game") 2>"$tmp/stderr" &
pid=$!
decoder=
for _ in $(seq 600); do
  decoder=$(pgrep -P "$pid" -x puzzle-decoder | head -n1 || true)
  [ -n "$decoder" ] && break
  sleep 0.05
done
[ -n "$decoder" ] || { echo "no decoder process came"; cat "$tmp/stderr"; exit 1; }
# Stopped once it has confined itself, which changes what the kernel keeps of it.
for _ in $(seq 400); do
  grep -q '^Seccomp:[[:space:]]*2' "/proc/$decoder/status" 2>/dev/null && break
  sleep 0.05
done
grep -q '^Seccomp:[[:space:]]*2' "/proc/$decoder/status" ||
  { echo "the decoder process did not confine itself"; cat "$tmp/stderr"; exit 1; }
kill -STOP "$decoder"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=
for _ in $(seq 200); do
  kill -0 "$decoder" 2>/dev/null || { echo "the decoder process ended with the game"; exit 0; }
  # A zombie whose parent has gone is reaped by the system; until then it has ended.
  state=$(awk '{print $3}' "/proc/$decoder/stat" 2>/dev/null || true)
  [ "$state" = Z ] && { echo "the decoder process ended with the game"; exit 0; }
  sleep 0.05
done
echo "decoder process $decoder outlived the game"
kill -9 "$decoder" 2>/dev/null || true
exit 1
