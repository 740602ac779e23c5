#!/usr/bin/env bash
# play.sh: installs what is missing, builds the game and starts it on the sample picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DPUZZLE_TESTS=OFF -DPUZZLE_BENCH=OFF
cmake --build "$top/build/release" -j"$(nproc)" --target puzzle
# The game reads its settings and start-up picture from the folder it starts in.
play="$top/build/play"
mkdir -p "$play"
[ -e "$play/sample.png" ] || cp "$top/assets/sample.png" "$play/"
cd "$play"
exec "$top/build/release/puzzle"
