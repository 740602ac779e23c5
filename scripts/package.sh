#!/usr/bin/env bash
# package.sh: builds the game for release and makes its Debian package in build/release/package.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" package
build="$top/build/release"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPUZZLE_TESTS=OFF -DPUZZLE_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
cd "$build"
cpack -G DEB
