#!/usr/bin/env bash
# test.sh: installs what is missing, builds with the sanitizers and runs every test under a virtual X server.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
build="$top/build/test"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPUZZLE_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"
# GTK keeps some memory for the life of the process; leaks are not what these tests look for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests that compare texts read them in English whatever the session's language; the
# language cases set their own.
export LANGUAGE=en
cd "$build"
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure "$@"
