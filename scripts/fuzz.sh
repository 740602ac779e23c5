#!/usr/bin/env bash
# fuzz.sh: builds the fuzz targets with clang and fuzzes one of them for as long as you like.
#
# Usage: scripts/fuzz.sh [decode|settings|kept] [SECONDS] [--fast] [-- LIBFUZZER_FLAGS...]
#   decode    the picture decode in one process: header check, the toolkit's decoders, fitting
#   settings  Puzzle.ini through the store's read, getters and write-back
#   kept      the kept game's file as read back at start-up
#   SECONDS   how long (default 600); --fast builds without the sanitizers, for many more
#             executions a second when hunting crashes in the toolkit's decoders
# The working corpus grows in build/fuzz-corpus/TARGET (seeded from fuzz/corpus/TARGET);
# what crashes, hangs or floods memory lands in build/fuzz-findings/TARGET. A finding in the
# toolkit's decoders is kept by moving it to fuzz/regressions/decode/ (the decoder process
# must contain it); one in our own code is fixed, and kept there as well.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=decode
seconds=600
sanitize=ON
while [ $# -gt 0 ]; do
  case "$1" in
    decode|settings|kept) target=$1 ;;
    --fast) sanitize=OFF ;;
    --) shift; break ;;
    *[!0-9]*|'') echo "usage: $0 [decode|settings|kept] [SECONDS] [--fast] [-- FLAGS]" >&2; exit 2 ;;
    *) seconds=$1 ;;
  esac
  shift
done
"$top/scripts/deps.sh" test
build="$top/build/fuzz"
[ "$sanitize" = ON ] || build="$top/build/fuzz-fast"
cmake -S "$top/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DPUZZLE_FUZZ_SANITIZE=$sanitize
cmake --build "$build" -j"$(nproc)" --target "fuzz_$target"

corpus="$top/build/fuzz-corpus/$target"
findings="$top/build/fuzz-findings/$target"
mkdir -p "$corpus" "$findings"
cp -n "$top/fuzz/corpus/$target/"* "$corpus/"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# The toolkit's decoders crash often: fork mode keeps fuzzing past each finding.
exec "$build/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -timeout=10 -rss_limit_mb=2500 -max_len=8192 -max_total_time="$seconds" \
  -artifact_prefix="$findings/" "$@" "$corpus"
