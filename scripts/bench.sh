#!/usr/bin/env bash
# bench.sh: builds the game for speed and measures it against what the machine cannot do faster, under a virtual X server.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
build="$top/build/bench"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPUZZLE_TESTS=OFF -DPUZZLE_BENCH=ON
cmake --build "$build" -j"$(nproc)" --target puzzle_bench
cd "$build"
# Each figure takes the best of its repetitions. Not interleaved: this Google Benchmark
# estimates the iterations of each interleaved repetition afresh and then aborts when
# they differ between repetitions.
exec xvfb-run -a -s "-screen 0 1600x1200x24" ./bench/puzzle_bench \
  --benchmark_repetitions=5 "$@"
